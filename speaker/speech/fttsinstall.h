#pragma once
// The voice notice "使用须知" (`Fttsinstall`): which languages the speech engine speaks on
// this computer, a sample of each played on a stream of its own, how to get more voices, and
// the switch that keeps the notice from opening at start-up.

#include <QDialog>

#include "platform/audio/audioengine.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace core {
struct Services;
}

namespace speech {

class TFttsinstall : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 4;  // Mandarin, Cantonese, English, other languages

    explicit TFttsinstall(core::Services& services, QWidget* parent = nullptr);
    ~TFttsinstall() override;

    // 试听 of row `row`: the sample (written to the temporary folder from the resources when
    // missing) plays from the start; a sample already playing stops first.
    void play(int row);
    void BitBtn5Click();  // 停止

    QLabel* installed[kRows];  // "是" / "否" (the other languages: how many)
    QPushButton* listen[kRows - 1];
    QPushButton* BitBtn5;  // 停止
    QCheckBox* CheckBox1;  // 下次运行时不显示本画面

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;  // every way of closing: the button, Esc, the title bar

private:
    void stopSample();
    // Sized to its whole text, within the screen's free area.
    void fitToScreen();

    core::Services& services_;
    platform::AudioHandle sample_ = 0;
    QLabel* text_ = nullptr;  // the notice, in a box that scrolls on a low screen
    QScrollArea* textBox_ = nullptr;
};

// The file of sample `row` in the temporary folder, written from the resources when missing;
// empty when it cannot be written.
QString voiceSampleFile(int row);

}  // namespace speech
