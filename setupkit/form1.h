#pragma once
// The installer's window: the target folder, the choices, the install and leave buttons, and
// below them the progress and the list of what was written. The installation itself runs on a
// worker thread; the window follows it.

#include "setupkit/installer.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;

namespace platform {
class Prompter;
class Trace;
}  // namespace platform

namespace setupkit {

// What reinstalling into a folder that holds an installation will do, as the window asks it:
// the programs are replaced, the user's data kept unless it is to be replaced.
QString reinstallQuestion(bool replaceUserData);

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `payload` may be empty (an installer without its payload says so when asked to install).
    TForm1(std::optional<Payload> payload, platform::Prompter& prompter, platform::Trace* trace,
           QWidget* parent = nullptr);
    ~TForm1() override;

    void Button1Click();  // 更改路径...
    void btnnextClick();  // 安装
    void btnexitClick();  // 退出

    bool busy() const { return worker_ != nullptr; }
    bool installed() const { return installed_; }
    // Starts the installed program; replaced by tests. True when it started.
    std::function<bool(const QString& program, const QString& folder)> startProgram;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* chbstart = nullptr;
    QCheckBox* chbrun = nullptr;
    QCheckBox* chbdesktop = nullptr;
    QCheckBox* chbreplace = nullptr;  // replace the user's data of an earlier installation
    QLabel* Label3 = nullptr;
    QLineEdit* edtpath = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnnext = nullptr;
    QPushButton* btnexit = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;  // what was written, kept, or went wrong

signals:
    void finished(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Outcome;
    void finish(const Outcome& outcome, const QString& target);
    QString targetFolder() const;

    std::optional<Payload> payload_;
    platform::Prompter& prompter_;
    platform::Trace* trace_;
    std::unique_ptr<QThread> worker_;
    bool installed_ = false;
    bool leaving_ = false;
};

}  // namespace setupkit
