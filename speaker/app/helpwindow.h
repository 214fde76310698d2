#pragma once
// The help shown in a window of the program's own, for a desktop with no program that opens
// the help file.

#include <QDialog>

class QTextBrowser;

namespace app {

class Tf_help : public QDialog {
    Q_OBJECT
public:
    explicit Tf_help(QWidget* parent = nullptr);

    // Shows the help file `path`, or says that it is missing.
    void showFile(const QString& path);

    QTextBrowser* Browser;
};

}  // namespace app
