#pragma once
// "新增延时符号" (`Faddbiaodian`): appends a break mark to the table `delaytime`. The dialog
// stays open; the mark takes effect when the pause page is saved.

#include <QDialog>

#include <functional>

class QLineEdit;
class QSpinBox;

namespace core {
class Dataset;
}
namespace platform {
class Prompter;
}

namespace speechsettings {

class TFaddbiaodian : public QDialog {
    Q_OBJECT
public:
    TFaddbiaodian(core::Dataset& marks, platform::Prompter& prompter, QWidget* parent = nullptr);

    // Called after a mark was stored (the settings dialog shows the table again).
    std::function<void()> added;

    void BitBtn1Click();  // 新增

    QLineEdit* Edit1;     // 名称
    QLineEdit* Edit2;     // 符号
    QSpinBox* SpinEdit1;  // 延时毫秒

private:
    core::Dataset& marks_;
    platform::Prompter& prompter_;
};

}  // namespace speechsettings
