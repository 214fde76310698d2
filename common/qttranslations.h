#pragma once
// Qt's own texts (standard buttons, file dialogs, text boxes' context menus) in Chinese, as the
// rest of the user interface.

#include <QLocale>
#include <QTranslator>

namespace common {

// Loads Qt's Chinese translations from the system's Qt translation folder and installs them
// in the running application, with the Chinese locale as the default, for as long as the
// object lives. Create it right after the application object in every program.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // False when the translation file is missing (the package is not installed).
    bool loaded() const { return loaded_; }

private:
    // The few texts of Qt's own dialogs that its Chinese translation lacks.
    class MissingTexts : public QTranslator {
    public:
        QString translate(const char* context, const char* sourceText,
                          const char* disambiguation = nullptr, int n = -1) const override;
        bool isEmpty() const override { return false; }
    };

    QLocale previousLocale_;
    QTranslator translator_;
    MissingTexts missing_;
    bool loaded_ = false;
};

}  // namespace common
