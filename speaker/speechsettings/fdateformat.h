#pragma once
// "选择动态日期时间格式" (`fdateformat`): the eight "%Date%" formats shown as the current date
// and time in each; the chosen one is in force for this run, "设为默认" also saves it.

#include <QDialog>

#include <functional>

class QLabel;
class QRadioButton;

namespace core {
struct Services;
}

namespace speechsettings {

class Tfdateformat : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<int()> current;                // the format in force
        std::function<void(int)> setCurrent;         // makes a format current for this run
        std::function<void(const QString&)> insert;  // inserts a text at the editor's caret
    };

    Tfdateformat(core::Services& services, Hooks hooks, QWidget* parent = nullptr);

    // Captions from the current date and time; the current format chosen.
    void FormShow();
    int chosen() const;   // 1..8
    void BitBtn1Click();  // 设为默认
    void BitBtn2Click();  // 插入
    void BitBtn3Click();  // 退出

    QRadioButton* options[8];  // RadioButton1 .. RadioButton8
    QLabel* Label2;            // the default line

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;  // every way of closing: the button, Esc, the title bar

private:
    void showDefault();

    core::Services& services_;
    Hooks hooks_;
};

}  // namespace speechsettings
