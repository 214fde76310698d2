#pragma once
// The recorder window: records what the computer plays (best the program's own output, taken
// from its mix without loss) and saves it as an MP3 or WAV file. Non-modal, on top.

#include "speaker/recorder/recorder.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QStatusBar;
class QTabWidget;

namespace core {
struct Services;
}
namespace platform {
class Timer;
}

namespace recorder {

class TFrecunit1 : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> readFromStart;  // the main window's "从最前面开始朗读"
        std::function<void()> playMusic;      // the main window's background-music play
    };

    // `limitBytes` bounds the recording (0: the buffer's default of one hour).
    TFrecunit1(core::Services& services, Hooks hooks, QWidget* parent = nullptr,
               qint64 limitBytes = 0);
    ~TFrecunit1() override;

    void ComboBox1Change();
    void TrackBar1Change();
    void bass_rec1Click();
    void bass_rec2Click();
    void bass_rec3Click();
    void bass_stopClick();
    void bass_playClick();
    void Button4Click();
    void Timer1Timer();

    Recorder& recorder() { return *recorder_; }
    int recseconds = 0;

    QTabWidget* PageControl1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* bass_rec1 = nullptr;
    QPushButton* bass_rec2 = nullptr;
    QPushButton* bass_rec3 = nullptr;
    QPushButton* bass_stop = nullptr;
    QPushButton* bass_play = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* ImgRecord = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    platform::Timer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormCreate();
    void fillInputs();
    bool StartRecording1();
    void StopRecording();
    // The look of the window: recording, or idle (with or without a recording to play/save).
    void showRecording(bool on);
    void endedByItself(const QString& why);
    void FormClose();

    core::Services& services_;
    Hooks hooks_;
    std::unique_ptr<Recorder> recorder_;
    int tag_ = 0;
    QString inputName_;  // the input the recording runs on
};

}  // namespace recorder
