/*
 * A non-modal, always-on-top window that drives a Recorder: it lists the capture inputs, starts a
 * capture (optionally after the main window's reading or music hooks), stops it, plays it and
 * saves it. Each button handler asks the Recorder for its state, and showRecording then sets the
 * mic picture and which buttons can be pressed. A one-second Timer1 counts seconds, blinks the
 * picture and ends the capture when the buffer is full or the input has gone. Saves and
 * help-opening finish later through callbacks that check the window still exists, and closing the
 * window discards the recording.
 */
#include "speaker/recorder/frecunit1.h"

#include "common/failuretext.h"
#include "controls/smallwidgets.h"
#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "speaker/core/services.h"
#include "speaker/recorder/micpicture.h"
#include "speaker/recorder/recordingbuffer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

// The guide lives in this library's resources; naming them keeps the linker from dropping them.
static void initRecorderResource() {
    Q_INIT_RESOURCE(recorder);
}

namespace recorder {

namespace {
// Gives a new widget an object name and hands it back, so it can be created, named and stored in
// one expression.
template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Label shown in place of the engine's name for the program's own output. Both the list and the
// disconnect check in Timer1Timer use it.
const char* const kOwnOutputName = "本程序的声音（朗读和音乐，直接录制）";
const char* const kSaveAgain = "录音仍在内存中，可以再点\"停止录音\"重新保存。";

// The one place an input's label is made, so a label compared in Timer1Timer matches the text the
// combo box shows.
QString inputLabel(const platform::AudioEngine::CaptureInput& in) {
    return in.ownOutput ? QString::fromUtf8(kOwnOutputName) : in.name;
}
}  // namespace

// Builds both tabs, the close button, status bar and timer, then connects every handler.
// FormCreate runs last because it reads recorder_, created in the initializer list, and fills
// ComboBox1 through fillInputs.
TFrecunit1::TFrecunit1(core::Services& services, Hooks hooks, QWidget* parent, qint64 limitBytes)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      services_(services),
      hooks_(std::move(hooks)),
      recorder_(std::make_unique<Recorder>(services, limitBytes)) {
    // Must run before Button4Click copies the guide out of the resources.
    initRecorderResource();
    setObjectName(QStringLiteral("Frecunit1"));
    setWindowTitle(QStringLiteral("录音程序(录制电脑发的声音)"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1, 1);

    auto* recordPage = named(new QWidget(PageControl1), "TabSheet1");
    auto* rec = new QVBoxLayout(recordPage);
    auto* inputRow = new QHBoxLayout;
    ComboBox1 = named(new QComboBox(recordPage), "ComboBox1");
    ComboBox1->setMinimumWidth(260);
    ComboBox1->setToolTip(QStringLiteral("录音来源"));
    inputRow->addWidget(ComboBox1, 1);
    ImgRecord = named(new QLabel(recordPage), "ImgRecord");
    ImgRecord->setPixmap(micPicture(false));
    ImgRecord->setFixedSize(32, 32);
    ImgRecord->hide();
    inputRow->addWidget(ImgRecord);
    rec->addLayout(inputRow);
    auto* levelRow = new QHBoxLayout;
    TrackBar1 = named(new QSlider(Qt::Horizontal, recordPage), "TrackBar1");
    TrackBar1->setRange(0, 100);
    TrackBar1->setValue(100);
    levelRow->addWidget(TrackBar1, 1);
    Label1 = named(new QLabel(QStringLiteral("(录音音量：100)"), recordPage), "Label1");
    levelRow->addWidget(Label1);
    rec->addLayout(levelRow);
    auto* buttonRow = new QHBoxLayout;
    bass_rec1 = named(new QPushButton(QStringLiteral("录音"), recordPage), "bass_rec1");
    bass_rec2 = named(new QPushButton(QStringLiteral("朗读、录音    "), recordPage), "bass_rec2");
    bass_rec3 =
        named(new QPushButton(QStringLiteral("音乐、朗读、录音  "), recordPage), "bass_rec3");
    bass_stop = named(new QPushButton(QStringLiteral("停止录音  "), recordPage), "bass_stop");
    bass_play = named(new QPushButton(QStringLiteral("播放录音  "), recordPage), "bass_play");
    for (QPushButton* b : {bass_rec1, bass_rec2, bass_rec3, bass_stop, bass_play})
        buttonRow->addWidget(b);
    rec->addLayout(buttonRow);
    auto* fileRow = new QHBoxLayout;
    Label2 = named(new QLabel(QStringLiteral("文件位置："), recordPage), "Label2");
    Edit1 = named(new QLineEdit(recordPage), "Edit1");
    Edit1->setReadOnly(true);
    fileRow->addWidget(Label2);
    fileRow->addWidget(Edit1, 1);
    rec->addLayout(fileRow);
    rec->addStretch(1);
    PageControl1->addTab(recordPage, QStringLiteral("电脑录音"));

    auto* helpPage = named(new QWidget(PageControl1), "TabSheet2");
    auto* help = new QVBoxLayout(helpPage);
    Memo1 = named(new QPlainTextEdit(helpPage), "Memo1");
    Memo1->setReadOnly(true);
    // One line per button, wrapped by the box itself rather than at fixed places.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setPlainText(
        QStringLiteral("录音：指录制电脑发出的声音。\n"
                       "朗读、录音：指本程序先开始朗读，随后录制声音。\n"
                       "音乐、朗读、录音：指先播放背景音乐，然后朗读，最后录音。"));
    help->addWidget(Memo1, 1);
    Button4 = named(new QPushButton(QStringLiteral("查看录音设置帮助     "), helpPage), "Button4");
    help->addWidget(Button4, 0, Qt::AlignRight);
    PageControl1->addTab(helpPage, QStringLiteral("录音说明"));

    // Enter never starts a recording by itself; a visible button closes the window.
    for (QPushButton* b : PageControl1->findChildren<QPushButton*>()) b->setAutoDefault(false);
    layout->addWidget(controls::closeButton(this, QStringLiteral("关闭")), 0, Qt::AlignRight);

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    // Ticks every 1000 ms by the services' clock, so the seconds count follows that clock rather
    // than the wall.
    Timer1 = new platform::Timer(*services_.clock, 1000, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFrecunit1::ComboBox1Change);
    connect(TrackBar1, &QSlider::valueChanged, this, &TFrecunit1::TrackBar1Change);
    connect(bass_rec1, &QPushButton::clicked, this, &TFrecunit1::bass_rec1Click);
    connect(bass_rec2, &QPushButton::clicked, this, &TFrecunit1::bass_rec2Click);
    connect(bass_rec3, &QPushButton::clicked, this, &TFrecunit1::bass_rec3Click);
    connect(bass_stop, &QPushButton::clicked, this, &TFrecunit1::bass_stopClick);
    connect(bass_play, &QPushButton::clicked, this, &TFrecunit1::bass_playClick);
    connect(Button4, &QPushButton::clicked, this, &TFrecunit1::Button4Click);
    connect(Timer1, &platform::Timer::timeout, this, &TFrecunit1::Timer1Timer);
    // Only a failed Temp.wav write is reported. A successful one leaves the status bar as it is.
    connect(recorder_.get(), &Recorder::tempKept, this, [this](bool ok) {
        if (!ok)
            StatusBar1->showMessage(QStringLiteral("不能写入临时录音文件：") +
                                    QDir::toNativeSeparators(recorder_->tempPath()));
    });
    // Shows the temp path, loads the inputs and puts the window in the idle look.
    FormCreate();
}

TFrecunit1::~TFrecunit1() = default;

void TFrecunit1::FormCreate() {
    Edit1->setText(QDir::toNativeSeparators(recorder_->tempPath()));
    fillInputs();
    showRecording(false);
}

void TFrecunit1::fillInputs() {
    // The sources of the audio server come and go: the list is read again at each showing,
    // keeping the choice where the input still exists.
    const auto inputs = recorder_->inputs();
    // Clearing and adding items would otherwise fire ComboBox1Change for each intermediate index.
    const QSignalBlocker quiet(ComboBox1);  // the choice is made once, below
    ComboBox1->clear();
    int on = -1;
    // Every input whose on flag is set overwrites on, so the last such input becomes the choice.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ComboBox1->addItem(inputLabel(inputs[i]));
        if (inputs[i].on) on = int(i);
    }
    // With no input on, the program's own output (the first entry).
    if (on < 0 && !inputs.empty()) on = 0;
    // With no inputs, on stays -1 and the box shows nothing. StartRecording1 then refuses with a
    // warning.
    ComboBox1->setCurrentIndex(on);
    // Called by hand because the signal was blocked. It makes the audio engine use the shown input
    // at the slider's level.
    if (on >= 0) ComboBox1Change();
}

void TFrecunit1::ComboBox1Change() {
    const int index = ComboBox1->currentIndex();
    // An empty list gives index -1, which must not reach the engine.
    if (index < 0) return;
    recorder_->selectInput(index);
    // A newly chosen input gets the level the slider already shows, not whatever it had before.
    recorder_->setLevel(index, TrackBar1->value());
}

void TFrecunit1::TrackBar1Change() {
    Label1->setText(QStringLiteral("录音音量：") + QString::number(TrackBar1->value()));
    // Without a selected input there is nowhere to send the level, so only the label changes.
    if (ComboBox1->currentIndex() >= 0)
        recorder_->setLevel(ComboBox1->currentIndex(), TrackBar1->value());
}

// Returns whether a capture began. It refuses while a capture or a save runs, because a new
// capture would discard the WAV in memory.
bool TFrecunit1::StartRecording1() {
    if (recorder_->recording() || recorder_->saving()) return false;
    if (ComboBox1->currentIndex() < 0) {
        services_.prompter->showwarning(QStringLiteral("没有可用的录音来源，不能录音。"));
        return false;
    }
    // Stored so Timer1Timer can detect the input disappearing by comparing labels.
    inputName_ = ComboBox1->currentText();
    if (!recorder_->start(inputName_)) {
        services_.prompter->message({platform::MessageKind::Error, QStringLiteral("Error"),
                                     QStringLiteral("不能录音!"), QMessageBox::Ok});
        return false;
    }
    Edit1->setText(QDir::toNativeSeparators(recorder_->tempPath()));
    recseconds = 0;
    // Resetting tag_ makes the first tick's count 1, which is odd, so the first blink shows the
    // sounding picture.
    tag_ = 0;
    StatusBar1->clearMessage();
    Timer1->start();
    showRecording(true);
    return true;
}

void TFrecunit1::bass_rec1Click() {
    StartRecording1();
}

void TFrecunit1::bass_rec2Click() {
    // Checked before the hooks so a press during a capture does not start reading or music again.
    if (recorder_->recording()) return;
    if (hooks_.readFromStart) hooks_.readFromStart();
    StartRecording1();
}

void TFrecunit1::bass_rec3Click() {
    if (recorder_->recording()) return;
    // Order matters: the music starts, then reading, then the capture, so the recording catches
    // all of them from their start.
    if (hooks_.playMusic) hooks_.playMusic();
    if (hooks_.readFromStart) hooks_.readFromStart();
    StartRecording1();
}

// Called with on false after every stop, save start, save end and showing, so the buttons always
// follow the Recorder's state.
void TFrecunit1::showRecording(bool on) {
    ImgRecord->setVisible(on);
    for (QPushButton* b : {bass_rec1, bass_rec2, bass_rec3}) b->setEnabled(!on);
    // Idle with a recording: it can be played, and saved (again: after a cancelled or failed
    // save, or one that ended by itself, it is still in memory).
    const bool have = recorder_->dataBytes() > 0;
    // Example: recording, stop is enabled. Idle with 0 data bytes, disabled. Idle with data and no
    // save running, enabled. Idle while a save runs, disabled.
    bass_stop->setEnabled(on || (have && !recorder_->saving()));
    bass_play->setEnabled(!on && recorder_->hasPlayback());
}

// Stops the timer first so no tick sees the capture half ended. The WAV stays in memory for
// playing and saving.
void TFrecunit1::StopRecording() {
    Timer1->stop();
    recorder_->stop();
    recseconds = 0;
    // Playback is made only when sound was captured. A failure is reported, but the data is kept.
    if (recorder_->dataBytes() > 0 && !recorder_->preparePlayback())
        services_.prompter->message({platform::MessageKind::Error, QStringLiteral("Error"),
                                     QStringLiteral("Error creating stream from recorded data!"),
                                     QMessageBox::Ok});
    showRecording(false);
}

// Doubles as "stop and save": while recording it first stops, then offers to save whatever was
// captured.
void TFrecunit1::bass_stopClick() {
    if (recorder_->saving()) return;
    if (recorder_->recording()) StopRecording();
    if (recorder_->dataBytes() <= 0) {
        services_.prompter->showwarning(
            QStringLiteral("没有录到声音（录音时间为0秒），没有可以保存的录音。"));
        return;
    }
    const platform::SaveChoice choice = services_.prompter->chooseSave(
        QStringLiteral("保存录音"), QStringLiteral("MP3文件(*.mp3);;WAV文件(*.wav)"), {});
    if (choice.path.isEmpty()) return;  // the recording stays in memory and can be played
    // The filter string lists MP3 first, so index 1 means WAV and any other index means MP3.
    const SaveFormat format = choice.filterIndex == 1 ? SaveFormat::Wav : SaveFormat::Mp3;
    // The suffix is added when missing, so the path shown and saved is the real file name.
    const QString target = Recorder::targetName(choice.path, format);
    Edit1->setText(QDir::toNativeSeparators(target));
    // The save finishes on a worker, and the window may be gone by then. QPointer turns the
    // callback into a no-op in that case.
    QPointer<TFrecunit1> self(this);
    recorder_->save(target, format, [self](const SaveOutcome& outcome) {
        if (!self) return;
        self->showRecording(self->recorder_->recording());
        platform::Prompter& prompter = *self->services_.prompter;
        switch (outcome.status) {
            case SaveOutcome::Status::Ok:
                prompter.showinfo(QStringLiteral("声音录制完毕,保存在：") +
                                  QDir::toNativeSeparators(outcome.file));
                break;
            case SaveOutcome::Status::Disk:
                prompter.showwarning(QStringLiteral("不能写入声音文件（") +
                                     common::failureText(outcome.detail) +
                                     QStringLiteral("），请检查目录是否可写、磁盘是否已满。") +
                                     QString::fromUtf8(kSaveAgain));
                break;
            case SaveOutcome::Status::Encoder:
                prompter.showwarning(QStringLiteral("MP3编码器 lame 出错（") + outcome.detail +
                                     QStringLiteral("），没有生成MP3文件。") +
                                     QString::fromUtf8(kSaveAgain));
                break;
        }
    });
    // Right after save starts, saving() is true, so this disables the stop button until the
    // callback runs.
    showRecording(false);
}

void TFrecunit1::bass_playClick() {
    recorder_->play();
}

void TFrecunit1::Button4Click() {
    // The guide is copied to a real file because an outside opener cannot read the program's
    // resources.
    const QString path = QDir::temp().filePath(QStringLiteral("recordguide.html"));
    // QFile::copy will not overwrite an existing file, so the copy from an earlier press is
    // removed first.
    QFile::remove(path);
    const bool copied = QFile::copy(QStringLiteral(":/recorder/recordguide.html"), path);
    if (copied)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadOther | QFileDevice::ReadGroup);
    const QString cannot =
        QStringLiteral("不能打开录音设置帮助：") + QDir::toNativeSeparators(path);
    // Missing opener and failed copy share one warning naming the path.
    if (!copied || !services_.openUrl) {
        services_.prompter->showwarning(cannot);
        return;
    }
    QPointer<TFrecunit1> self(this);
    services_.openUrl(QUrl::fromLocalFile(path), [self, cannot](const QString& why) {
        // Later, from the opener: not waited for.
        if (self) self->services_.prompter->notifywarning(cannot + QStringLiteral("\n") + why);
    });
}

// Shows the count from before this tick, then adds one, so the message runs 0, 1, 2… from the
// first tick. The checks after it apply only while capturing.
void TFrecunit1::Timer1Timer() {
    ++tag_;
    // Odd ticks show the sounding picture and even ticks the plain one, giving a one-second blink.
    if (!ImgRecord->isHidden()) ImgRecord->setPixmap(micPicture(tag_ % 2 == 1));
    StatusBar1->showMessage(QStringLiteral("已录音：") + QString::number(recseconds) +
                            QStringLiteral(" 秒"));
    ++recseconds;
    if (!recorder_->recording()) return;
    if (recorder_->full()) {
        // Captured bytes over bytes per second over 60, in integer division, so any partial minute
        // is dropped.
        const qint64 minutes = recorder_->recordingBytes() / RecordingBuffer::kBytesPerSecond / 60;
        endedByItself(QStringLiteral("录音已达到最长时间（%1分钟），已自动停止。").arg(minutes));
        return;
    }
    bool present = false;
    // The input counts as present only while some current input's label equals the one recorded
    // on.
    for (const auto& in : recorder_->inputs()) present = present || inputLabel(in) == inputName_;
    if (!present) endedByItself(QStringLiteral("录音来源“%1”已断开，录音已停止。").arg(inputName_));
}

// Stops exactly as the stop button does, so the captured sound stays available to play and save.
void TFrecunit1::endedByItself(const QString& why) {
    StopRecording();
    // Raised by the timer: shown without waiting for anyone.
    services_.prompter->notify(
        {platform::MessageKind::Warning, QStringLiteral("Warning"),
         why + QStringLiteral("录下的声音已保留。") + QString::fromUtf8(kSaveAgain),
         QMessageBox::Ok});
}

// Inputs are reloaded only when idle. During a capture, refilling would reselect an input under
// the running recording.
void TFrecunit1::showEvent(QShowEvent* event) {
    if (!recorder_->recording()) {
        fillInputs();
        showRecording(false);
    }
    QDialog::showEvent(event);
}

// Run through done, so every way of closing the window drops the capture, playback and data in
// memory.
void TFrecunit1::FormClose() {
    Timer1->stop();
    recorder_->discard();
    recseconds = 0;
    StatusBar1->clearMessage();
    showRecording(false);
}

void TFrecunit1::done(int result) {
    FormClose();
    QDialog::done(result);
}

}  // namespace recorder

#include "moc_frecunit1.cpp"
