#pragma once
// The daily tips window freminder: one tip of the table reminder, paged with 上一条 / 下一条.
// The dataset's current row is shared by every showing; each showing starts on a tip drawn
// at random, every tip with the same chance.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;

namespace core {
class Dataset;
}

namespace services {

class Tfreminder : public QDialog {
    Q_OBJECT
public:
    // Returns a whole number 0 <= r < count.
    using RandomSource = std::function<int(int count)>;

    Tfreminder(core::Dataset& reminders, RandomSource random, QWidget* parent = nullptr);

    QPushButton* BitBtn1;  // 上一条
    QPushButton* BitBtn2;  // 下一条
    QTextEdit* Memo1;
    QLabel* StatusBar1;

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCurrent();

    core::Dataset& reminders_;
    RandomSource random_;
};

}  // namespace services
