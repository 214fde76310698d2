#pragma once
// The converter's window: the list of files, the direction, the start button, a progress bar
// over the list and the log of what each encoder did.

#include "audioconv/converter.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace platform {
class Prompter;
class Trace;
}  // namespace platform

namespace audioconv {

class TForm1 : public QWidget {
    Q_OBJECT
public:
    TForm1(platform::Prompter& prompter, platform::Trace* trace, QWidget* parent = nullptr);

    void Button1Click();  // 添加文件
    void Button2Click();  // 删除文件
    void Button3Click();  // 开始转换
    void RadioButton1Click();
    void RadioButton2Click();

    Direction direction() const;
    Converter& converter() { return converter_; }

    QListWidget* ListBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label1 = nullptr;  // says when the encoder is missing

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void clearAll();
    void setRunning(bool running);

    platform::Prompter& prompter_;
    Converter converter_;
    bool closeWhenDone_ = false;
};

}  // namespace audioconv
