// The recorder on a private PulseAudio server with null sinks: a sink's monitor recorded end to
// end, and a source that disappears while recording.

#include "../platform/audio/fixtures.h"
#include "platform/audio/audioengine.h"
#include "platform/clock/realclock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "speaker/core/services.h"
#include "speaker/recorder/frecunit1.h"
#include "tests/support/services.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

bool waitUntil(int ms, const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

class RecorderPulse : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        if (!server.start()) GTEST_SKIP() << "no PulseAudio server could be started";
        oldServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", server.address());
        engine = platform::makePulseAudioEngine(clock);
        ASSERT_TRUE(engine->init());
        testsupport::wireServices(services, dir.path(), clock, prompter, trace, engine.get());
    }
    void TearDown() override {
        window.reset();
        engine.reset();
        qputenv("PULSE_SERVER", oldServer);
    }
    QString pactl(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", QString::fromUtf8(server.address()));
        p.setProcessEnvironment(env);
        p.start("pactl", args);
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    int inputIndex(const QString& name) {
        const auto inputs = engine->captureInputs();
        for (std::size_t i = 0; i < inputs.size(); ++i)
            if (inputs[i].name == name) return int(i);
        return -1;
    }
    // Opens the window (which lists the inputs) and chooses `name`.
    void chooseInput(const QString& name) {
        window = std::make_unique<recorder::TFrecunit1>(services, recorder::TFrecunit1::Hooks{});
        window->show();
        const int index = window->ComboBox1->findText(name);
        ASSERT_GE(index, 1) << name.toStdString();
        window->ComboBox1->setCurrentIndex(index);
        window->ComboBox1Change();
    }

    QTemporaryDir dir;
    audiotest::PrivateServer server{dir.path()};
    QByteArray oldServer;
    platform::RealClock clock;
    platform::Trace trace{clock};
    platform::ScriptedPrompter prompter;
    std::unique_ptr<platform::AudioEngine> engine;
    core::Services services;
    std::unique_ptr<recorder::TFrecunit1> window;
};

TEST_F(RecorderPulse, ASinkMonitorRecordedEndToEnd) {
    const QString monitor = QStringLiteral("Monitor of Null Output");
    ASSERT_TRUE(waitUntil(5000, [&] { return inputIndex(monitor) > 0; }));
    const QString tone = dir.filePath("tone.wav");
    ASSERT_TRUE(audiotest::writeTone(tone, {10.0, 44100, 2, 440, 0.5}));
    chooseInput(monitor);
    const auto h = engine->openFile(tone);
    ASSERT_GE(h, platform::AudioEngine::kFirstHandle);
    engine->play(h);
    // A null sink without clients works in blocks of 2 s, and a stream that joins waits for the
    // block to end (parec alone waits as long). Once the tone plays, the sink keeps time with
    // our output, and what the computer plays is recorded from the moment of the click.
    ASSERT_TRUE(
        waitUntil(10000, [&] { return engine->bytesToSeconds(h, engine->position(h)) > 0.2; }));
    QElapsedTimer wall;
    wall.start();
    window->bass_rec1->click();
    ASSERT_TRUE(window->recorder().recording());
    EXPECT_TRUE(waitUntil(300, [&] { return window->recorder().recordingBytes() > 0; }))
        << "the first sound came only after " << wall.elapsed() << " ms";
    waitUntil(2000 - int(wall.elapsed()), [] { return false; });
    const double wallSeconds = double(wall.elapsed()) / 1000;
    prompter.queueSaveFile(dir.filePath("monitor.wav"));
    window->bass_stop->click();
    ASSERT_TRUE(waitUntil(20000, [&] { return !window->recorder().saving(); }));
    EXPECT_EQ(trace.events("record.start").back()["input"].toString(), monitor);
    EXPECT_EQ(trace.events("record.save").back()["status"].toString(), "ok");
    const audiotest::Sound sound = audiotest::readSound(dir.filePath("monitor.wav"));
    const double seconds = trace.events("record.stop").back()["seconds"].toDouble();
    EXPECT_NEAR(double(sound.frames()) / 44100, seconds, 0.01);
    // Nothing lost at the start: the file is about as long as the recording lasted (a start
    // that waits for the null sink's 2 s block would leave almost nothing), and the tone,
    // playing before the click, is there from its first moments. What the server still holds
    // when Stop is clicked is not kept: measured up to 0.46 s on a loaded machine under
    // AddressSanitizer, and up to 0.4 s on PipeWire's monitor.
    EXPECT_LE(seconds, wallSeconds + 0.3);
    EXPECT_GE(seconds, wallSeconds - 0.8);
    constexpr long long kTenth = 44100 / 10;
    for (long long from = 0; from + kTenth <= sound.frames(); from += kTenth)
        EXPECT_GT(audiotest::rms(sound, from, from + kTenth), 0.1)
            << "silent at " << double(from) / 44100 << " s";
}

TEST_F(RecorderPulse, ASourceThatDisappearsEndsTheRecordingAndKeepsIt) {
    const QString module = pactl({"load-module", "module-null-sink", "sink_name=extra",
                                  "sink_properties=device.description=Extra"});
    ASSERT_FALSE(module.isEmpty());
    const QString monitor = QStringLiteral("Monitor of Extra");
    ASSERT_TRUE(waitUntil(5000, [&] { return inputIndex(monitor) > 0; }));
    chooseInput(monitor);
    window->bass_rec1->click();
    ASSERT_TRUE(window->recorder().recording());
    ASSERT_TRUE(waitUntil(5000, [&] { return window->recorder().recordingBytes() > 0; }));
    pactl({"unload-module", module});
    ASSERT_TRUE(waitUntil(5000, [&] { return !window->recorder().recording(); }));
    ASSERT_EQ(prompter.notices().size(), 1u);
    EXPECT_TRUE(prompter.notices()[0].text.startsWith(
        QStringLiteral("录音来源“Monitor of Extra”已断开，录音已停止。")))
        << prompter.notices()[0].text.toStdString();
    EXPECT_GT(window->recorder().dataBytes(), 0);
    EXPECT_TRUE(window->bass_stop->isEnabled());
}

TEST_F(RecorderPulse, TheProgramsOwnOutputIsRecordedFromTheMix) {
    const QString tone = dir.filePath("tone.wav");
    ASSERT_TRUE(audiotest::writeTone(tone, {10.0, 44100, 2, 440, 0.5}));
    window = std::make_unique<recorder::TFrecunit1>(services, recorder::TFrecunit1::Hooks{});
    window->show();
    ASSERT_EQ(window->ComboBox1->currentIndex(), 0);  // chosen when nothing else is
    const auto h = engine->openFile(tone);
    ASSERT_GE(h, platform::AudioEngine::kFirstHandle);
    engine->play(h);
    // A null sink just started asks for the first sound only after its idle block of 2 s.
    ASSERT_TRUE(
        waitUntil(10000, [&] { return engine->bytesToSeconds(h, engine->position(h)) > 0.2; }));
    window->bass_rec1->click();
    ASSERT_TRUE(window->recorder().recording());
    waitUntil(1500, [] { return false; });
    prompter.queueSaveFile(dir.filePath("own.wav"));
    window->bass_stop->click();
    ASSERT_TRUE(waitUntil(20000, [&] { return !window->recorder().saving(); }));
    const audiotest::Sound sound = audiotest::readSound(dir.filePath("own.wav"));
    ASSERT_GT(sound.frames(), 44100 / 2);
    // The tone at its own level: the mix itself, not a device's copy of it.
    EXPECT_NEAR(audiotest::rms(sound, sound.frames() / 2, sound.frames()), 0.5 / std::sqrt(2.0),
                0.02);
}

}  // namespace
