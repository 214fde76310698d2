// The recorder window on the null device and the virtual clock: the program's own output
// recorded, the WAV's header and length, MP3 through the encoder, and the bad cases.

#include "../platform/audio/fixtures.h"
#include "platform/audio/audioengine.h"
#include "platform/clock/virtualclock.h"
#include "platform/prompter/prompter.h"
#include "platform/system/encoder.h"
#include "platform/trace/trace.h"
#include "speaker/core/services.h"
#include "speaker/recorder/frecunit1.h"
#include "speaker/recorder/recordingbuffer.h"
#include "tests/support/services.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

using recorder::Recorder;
using recorder::SaveFormat;
using recorder::TFrecunit1;

// Reads the unsigned 32-bit little-endian value that starts at byte `at`. In the 44-byte WAV
// header, offset 4 holds the RIFF size (file size minus 8) and offset 40 the data size (file size
// minus 44).
quint32 le32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// Fixture for the recorder window on the null audio engine and the virtual clock, so recorded byte
// counts follow clock.advance exactly.
class RecorderTest : public ::testing::Test {
protected:
    // limitBytes is handed to the window as its recording bound; BoundedRecorderTest passes two
    // seconds' worth.
    explicit RecorderTest(qint64 limitBytes = 0) : limit_(limitBytes) {
        testsupport::wireServices(services, dir.path(), clock, prompter, trace, engine.get());
        // Replaces the URL opener that wireServices set, so nothing is launched; each requested
        // URL is collected in `opened` for the guide check.
        services.openUrl = [this](const QUrl& url, const std::function<void(const QString&)>&) {
            opened << url;
        };
    }
    void SetUp() override {
        tone = dir.filePath("tone.wav");
        // Each test gets a fresh tone file in the temporary folder before the window exists, so
        // playTone can open it.
        ASSERT_TRUE(audiotest::writeTone(tone, {30.0, 44100, 2, 440, 0.5}));
        // The window lists the engine's capture inputs as it is built; limit_ becomes its
        // recording bound.
        window = std::make_unique<TFrecunit1>(services, TFrecunit1::Hooks{}, nullptr, limit_);
        window->show();
    }
    // Releases the window while the services, engine and clock it was built on still exist.
    void TearDown() override { window.reset(); }

    // Starts the tone on the engine; the first input, the program's own output, records what the
    // engine plays.
    void playTone() {
        const auto h = engine->openFile(tone);
        ASSERT_GE(h, platform::AudioEngine::kFirstHandle);
        engine->play(h);
    }
    // Polls until both the save and the keeping of Temp.wav are over, calling clock.advance(0)
    // each pass without moving virtual time. After 60 s of wall time the loop gives up and the two
    // ASSERTs fail the test.
    void waitForSave() {
        QElapsedTimer t;
        t.start();
        while ((window->recorder().saving() || window->recorder().keepingTemp()) &&
               t.elapsed() < 60000)
            clock.advance(0);
        ASSERT_FALSE(window->recorder().saving());
        ASSERT_FALSE(window->recorder().keepingTemp());
    }
    // Texts of the message boxes the prompter has shown so far; clearShown empties that list
    // between cases.
    QStringList messages() const {
        QStringList texts;
        for (const auto& m : prompter.shown()) texts << m.text;
        return texts;
    }

    qint64 limit_;
    QTemporaryDir dir;
    // trace and engine below are both built from clock, which is declared, and so constructed,
    // before them.
    platform::VirtualClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 0))};
    platform::Trace trace{clock};
    platform::ScriptedPrompter prompter;
    std::unique_ptr<platform::AudioEngine> engine = platform::makeNullAudioEngine(clock);
    core::Services services;
    std::unique_ptr<TFrecunit1> window;
    QString tone;
    QList<QUrl> opened;
};

TEST_F(RecorderTest, OwnOutputRecordedAndSavedAsAWholeWav) {
    // The program's own output is first and chosen; the idle look.
    ASSERT_GE(window->ComboBox1->count(), 2);
    EXPECT_EQ(window->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(window->ComboBox1->itemText(0),
              QStringLiteral("本程序的声音（朗读和音乐，直接录制）"));
    EXPECT_FALSE(window->bass_stop->isEnabled());
    EXPECT_FALSE(window->bass_play->isEnabled());
    // Where each finished recording is kept.
    const QString temp = dir.filePath("Temp.wav");
    EXPECT_EQ(window->Edit1->text(), QDir::toNativeSeparators(temp));

    playTone();
    window->bass_rec1->click();
    EXPECT_TRUE(window->recorder().recording());
    EXPECT_FALSE(window->ImgRecord->isHidden());
    EXPECT_FALSE(window->bass_rec1->isEnabled());
    EXPECT_TRUE(window->bass_stop->isEnabled());
    const QPixmap before = window->ImgRecord->pixmap();
    clock.advance(1000);
    EXPECT_EQ(window->StatusBar1->currentMessage(), QStringLiteral("已录音：0 秒"));
    EXPECT_NE(window->ImgRecord->pixmap().toImage(), before.toImage()) << "the microphone blinks";
    clock.advance(2000);
    EXPECT_EQ(window->StatusBar1->currentMessage(), QStringLiteral("已录音：2 秒"));

    prompter.queueSaveFile(dir.filePath("晨会 录音.wav"));
    window->bass_stop->click();
    waitForSave();
    const QString saved = dir.filePath("晨会 录音.wav");
    EXPECT_EQ(messages(), QStringList{QStringLiteral("声音录制完毕,保存在：") + saved});
    EXPECT_EQ(window->Edit1->text(), saved);
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray wav = f.readAll();
    // Three seconds of 44.1 kHz stereo 16-bit: exactly, on the virtual clock.
    ASSERT_EQ(wav.size(), 44 + 3 * 176400);
    // 176400 bytes a second is 44100 frames × 2 channels × 2 bytes. Three seconds make 529200 data
    // bytes behind the 44-byte header, and that header must equal the one RecordingBuffer::header
    // builds for that size.
    EXPECT_EQ(wav.left(44), recorder::RecordingBuffer::header(3 * 176400));
    // With 529244 bytes in all, the RIFF size reads 529236 and the data size 529200.
    EXPECT_EQ(le32(wav, 4), quint32(wav.size() - 8));
    EXPECT_EQ(le32(wav, 40), quint32(wav.size() - 44));
    const audiotest::Sound sound = audiotest::readSound(saved);
    EXPECT_EQ(sound.frames(), 3 * 44100);
    // A sine whose peak is 0.5 has an RMS of 0.5/√2, about 0.354; a recording at full level keeps
    // it.
    EXPECT_NEAR(audiotest::rms(sound, 0, sound.frames()), 0.5 / std::sqrt(2.0), 0.01);

    const auto start = trace.events("record.start");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0]["input"].toString(), window->ComboBox1->itemText(0));
    const auto stop = trace.events("record.stop");
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0]["bytes"].toInteger(), 3 * 176400);
    EXPECT_DOUBLE_EQ(stop[0]["seconds"].toDouble(), 3.0);
    const auto save = trace.events("record.save");
    ASSERT_EQ(save.size(), 1u);
    EXPECT_EQ(save[0]["file"].toString(), saved);
    EXPECT_EQ(save[0]["format"].toString(), "wav");
    EXPECT_EQ(save[0]["status"].toString(), "ok");
    // The recording is also kept whole as Temp.wav; no temporary file is left beside them.
    QFile kept(temp);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), wav);
    const auto keptEvents = trace.events("record.temp");
    ASSERT_EQ(keptEvents.size(), 1u);
    EXPECT_EQ(keptEvents[0]["file"].toString(), temp);
    EXPECT_EQ(keptEvents[0]["status"].toString(), "ok");
    // Compared as a whole list, so any extra file in the folder fails the check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Temp.wav", "tone.wav", "晨会 录音.wav"}));

    // The recording plays back, from its start.
    EXPECT_TRUE(window->bass_play->isEnabled());
    window->bass_play->click();
    EXPECT_EQ(trace.events("record.play").size(), 1u);
}

// targetName adds the format's extension unless the chosen name already ends in it. The check
// ignores case and keeps the name as typed: "a.MP3" stays, while "a.wav" saved as MP3 becomes
// "a.wav.mp3".
TEST_F(RecorderTest, Mp3ThroughTheEncoderAndNamesGetOneExtension) {
    struct Case {
        const char* chosen;
        SaveFormat format;
        const char* target;
    } cases[] = {{"a", SaveFormat::Mp3, "a.mp3"},     {"a.mp3", SaveFormat::Mp3, "a.mp3"},
                 {"a.MP3", SaveFormat::Mp3, "a.MP3"}, {"a.wav", SaveFormat::Mp3, "a.wav.mp3"},
                 {"a.wav", SaveFormat::Wav, "a.wav"}, {"a", SaveFormat::Wav, "a.wav"}};
    for (const Case& c : cases)
        EXPECT_EQ(Recorder::targetName(c.chosen, c.format), QString::fromUtf8(c.target))
            << c.chosen;

    // The naming cases above run even where the encoder is missing; only the encoding part is
    // skipped.
    if (!platform::encoderAvailable()) GTEST_SKIP() << "lame is not installed";
    playTone();
    window->bass_rec1->click();
    clock.advance(2000);
    prompter.queueSaveFile(dir.filePath("配乐 朗读.mp3"));
    window->bass_stop->click();
    waitForSave();
    const QString mp3 = dir.filePath("配乐 朗读.mp3");
    EXPECT_EQ(messages(), QStringList{QStringLiteral("声音录制完毕,保存在：") + mp3});
    const audiotest::Sound sound = audiotest::readSound(mp3);
    // Two seconds of virtual recording, allowing 0.1 s either way in the decoded length.
    EXPECT_NEAR(double(sound.frames()) / 44100, 2.0, 0.1);
    // An RMS above 0.2 shows the tone came through rather than silence.
    EXPECT_GT(audiotest::rms(sound, 0, sound.frames()), 0.2);
    EXPECT_EQ(trace.events("record.save").back()["format"].toString(), "mp3");
    // The chosen name already ended in ".mp3", so no second extension was added.
    EXPECT_FALSE(QFile::exists(mp3 + ".mp3"));
}

TEST_F(RecorderTest, BadCasesAreToldAndNothingHalfWrittenIsLeft) {
    // Stopped after 0 s: nothing to save.
    window->bass_rec1->click();
    // Stopping straight after starting, with no virtual time passed, records 0 bytes; the message
    // is shown and recording can start again.
    window->bass_stop->click();
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("没有录到声音（录音时间为0秒），没有可以保存的录音。")});
    EXPECT_EQ(trace.events("record.stop").back()["bytes"].toInteger(), 0);
    EXPECT_TRUE(window->bass_rec1->isEnabled());
    // clearShown makes each later messages() check see only that case's message.
    prompter.clearShown();

    // A folder that cannot be written (as a full disk): told, nothing under the name, and the
    // recording can be saved again.
    playTone();
    window->bass_rec1->click();
    clock.advance(1000);
    // The folder "missing" does not exist in the temporary directory, so writing fails and the
    // save reports status "disk".
    prompter.queueSaveFile(dir.filePath("missing/x.wav"));
    window->bass_stop->click();
    waitForSave();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("不能写入声音文件（")))
        << messages()[0].toStdString();
    EXPECT_EQ(trace.events("record.save").back()["status"].toString(), "disk");
    // Stop stays enabled after a failed save; clicking it again below saves the same recording
    // under a new name, with no new recording made.
    EXPECT_TRUE(window->bass_stop->isEnabled());
    prompter.clearShown();

    // A failing encoder: told with its message; no MP3.
    QTemporaryDir bin;
    QFile fake(bin.filePath("lame"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // A shell script under the encoder's name that writes a disk error to stderr and exits with
    // status 1.
    fake.write("#!/bin/sh\necho 'No space left on device' >&2\nexit 1\n");
    fake.close();
    fake.setPermissions(fake.permissions() | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Put first on PATH so this script is found before any installed encoder.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    prompter.queueSaveFile(dir.filePath("y.mp3"));
    window->bass_stop->click();
    waitForSave();
    // PATH is restored before the ASSERTs, since a failing ASSERT returns from the test at once
    // and would leave it changed.
    qputenv("PATH", path);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(
        messages()[0].startsWith(QStringLiteral("MP3编码器 lame 出错（No space left on device）")))
        << messages()[0].toStdString();
    EXPECT_EQ(trace.events("record.save").back()["status"].toString(), "encoder");
    // Neither y.mp3 nor missing/x.wav was created; Temp.wav and the tone are all the folder holds.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Temp.wav", "tone.wav"}));
}

TEST_F(RecorderTest, ClosingDuringARecordingDiscardsIt) {
    window->bass_rec1->click();
    clock.advance(2000);
    // Closing while recording ends it and throws the data away; showing again gives the idle state
    // with nothing to stop or play.
    window->close();
    EXPECT_FALSE(window->recorder().recording());
    window->show();
    EXPECT_TRUE(window->bass_rec1->isEnabled());
    EXPECT_FALSE(window->bass_stop->isEnabled());
    EXPECT_FALSE(window->bass_play->isEnabled());
    EXPECT_TRUE(window->ImgRecord->isHidden());

    // The guide opens with the desktop from a file of its own.
    window->Button4->click();
    // Button4 goes through services.openUrl, which the fixture records in `opened` rather than
    // launching; the URL must name a readable local file.
    ASSERT_EQ(opened.size(), 1);
    QFile guide(opened[0].toLocalFile());
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(guide.readAll());
    EXPECT_TRUE(html.contains("PipeWire"));
    EXPECT_TRUE(html.contains("Monitor of"));
}

TEST_F(RecorderTest, InputAndLevelFollowTheControls) {
    // Choosing an entry (as speaker-sim's --set does) switches that input on.
    window->ComboBox1->setCurrentIndex(1);
    // Each selection switches the chosen entry's capture input on in the engine; entry 0 is the
    // program's own output.
    EXPECT_TRUE(engine->captureInputs()[1].on);
    window->ComboBox1->setCurrentIndex(0);
    EXPECT_TRUE(engine->captureInputs()[0].on);
    playTone();
    // Level 50 halves the recorded amplitude: the expected RMS is 0.25/√2, about 0.177, against
    // 0.354 at full level.
    window->TrackBar1->setValue(50);
    EXPECT_EQ(window->Label1->text(), QStringLiteral("录音音量：50"));
    window->bass_rec1->click();
    clock.advance(1000);
    prompter.queueSaveFile(dir.filePath("half.wav"));
    window->bass_stop->click();
    waitForSave();
    const audiotest::Sound sound = audiotest::readSound(dir.filePath("half.wav"));
    EXPECT_NEAR(audiotest::rms(sound, 0, sound.frames()), 0.25 / std::sqrt(2.0), 0.01);
}

class BoundedRecorderTest : public RecorderTest {
protected:
    // 2 * 176400 = 352800 bytes, two seconds of 44.1 kHz stereo 16-bit sound.
    BoundedRecorderTest() : RecorderTest(2 * 176400) {}
};

TEST_F(BoundedRecorderTest, ALongRecordingStopsAtTheBoundAndKeepsWhatItHas) {
    playTone();
    window->bass_rec1->click();
    // Four virtual seconds pass but capture stops at two. The user is told by a notice, and the
    // trace's record.stop event carries "full".
    clock.advance(4000);
    EXPECT_FALSE(window->recorder().recording());
    ASSERT_EQ(prompter.notices().size(), 1u);
    EXPECT_TRUE(prompter.notices()[0].text.startsWith(QStringLiteral("录音已达到最长时间")));
    // Both buttons are enabled: Stop now saves what was kept, and Record may start anew.
    EXPECT_TRUE(window->bass_stop->isEnabled());
    EXPECT_TRUE(window->bass_rec1->isEnabled());
    EXPECT_TRUE(trace.events("record.stop").back()["full"].toBool());
    prompter.queueSaveFile(dir.filePath("long.wav"));
    window->bass_stop->click();
    waitForSave();
    // The saved file holds exactly the bound: 44 + 352800 bytes.
    EXPECT_EQ(QFileInfo(dir.filePath("long.wav")).size(), 44 + 2 * 176400);
}

// Stopping hands the recorded file over as it is: no copy of up to an hour of sound on the
// user-interface thread. A block the capture delivers while it ends is refused.
TEST(RecordingBufferTest, TheFileIsHandedOverWholeAndLateBlocksAreRefused) {
    // Four bytes per frame for stereo 16-bit, so the bound is 40 bytes.
    constexpr qint64 kLimit = 10 * 4;  // ten frames
    recorder::RecordingBuffer buffer(kLimit);
    // 32 samples, 16 frames, numbered 1 to 32 so any byte out of place shows in the comparison.
    std::vector<qint16> samples(2 * 16);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = qint16(i + 1);
    // append takes a pointer and a frame count; before prepare() nothing is accepted.
    EXPECT_FALSE(buffer.append(samples.data(), 1)) << "nothing is taken before a start";
    ASSERT_TRUE(buffer.prepare());
    // 4 frames (16 bytes), then 5 frames (20 bytes) from sample 8 on, follow each other in the
    // array, making 36 bytes.
    EXPECT_TRUE(buffer.append(samples.data(), 4));
    EXPECT_TRUE(buffer.append(samples.data() + 8, 5));
    // Of these 3 frames only the first fits (36 + 4 = 40). It is kept, so the data equals the
    // first 40 bytes of samples, yet append reports false because the bound is reached.
    EXPECT_FALSE(buffer.append(samples.data() + 18, 3)) << "the bound is reached";
    EXPECT_TRUE(buffer.full());
    const QByteArray wav = buffer.takeWav();
    ASSERT_EQ(wav.size(), 44 + kLimit);
    EXPECT_EQ(wav.left(44), recorder::RecordingBuffer::header(quint32(kLimit)));
    EXPECT_EQ(wav.mid(44), QByteArray(reinterpret_cast<const char*>(samples.data()), kLimit));
    // takeWav moves the data out, so the buffer holds nothing afterwards and refuses late blocks
    // until the next prepare().
    EXPECT_EQ(buffer.dataBytes(), 0);
    EXPECT_FALSE(buffer.append(samples.data(), 1)) << "a late block after the stop";
    EXPECT_TRUE(buffer.takeWav().isEmpty());
    // The array taken earlier is untouched by the buffer's later use.
    EXPECT_EQ(wav.size(), 44 + kLimit);
    // A new recording starts empty. What is taken is the array recorded into, with its room
    // for the whole bound: moved out, not copied.
    ASSERT_TRUE(buffer.prepare());
    EXPECT_TRUE(buffer.append(samples.data(), 2));
    const QByteArray second = buffer.takeWav();
    EXPECT_EQ(second.mid(44), QByteArray(reinterpret_cast<const char*>(samples.data()), 2 * 4));
    // A capacity of at least 44 + 40 shows the array was reserved for the whole bound when
    // prepared and handed over as it was.
    EXPECT_GE(second.capacity(), 44 + kLimit);
}

TEST(RecorderNoInput, WithoutAnyInputRecordingIsRefusedWithAMessage) {
    QTemporaryDir dir;
    platform::VirtualClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 0))};
    platform::Trace trace{clock};
    platform::ScriptedPrompter prompter;
    // Only folder, clock, prompter and trace are filled in; with no audio engine given, the window
    // finds no input to list.
    core::Services services;
    services.programDir = dir.path() + '/';
    services.clock = &clock;
    services.prompter = &prompter;
    services.trace = &trace;
    TFrecunit1 window(services, {});
    EXPECT_EQ(window.ComboBox1->count(), 0);
    window.bass_rec1->click();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral("没有可用的录音来源，不能录音。"));
    EXPECT_FALSE(window.recorder().recording());
}

}  // namespace
