#pragma once
// Qt's own texts (standard buttons, file dialogs, text boxes' context menus) in Chinese, as the
// rest of the user interface.

#include <QTranslator>

namespace common {

// Loads Qt's Chinese translations from the system's Qt translation folder and installs them
// in the running application for as long as the object lives. Create it right after the
// application object in every program.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // False when the translation file is missing (the package is not installed).
    bool loaded() const { return loaded_; }

private:
    QTranslator translator_;
    bool loaded_ = false;
};

}  // namespace common
