// The device volume through the engine's own connection, on a null sink of the test's own
// (so the shared sink "out" that other tests record from keeps its level).
#include "platform/audio/audioengine.h"
#include "platform/audio/devicevolume.h"
#include "platform/clock/realclock.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QString pactl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(5000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool startServer() {
    QProcess script;
    script.start("bash", {START_TEST_PULSE});
    return script.waitForFinished(20000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

// Waits until `pactl args` prints something containing `want`.
bool becomes(const QStringList& args, const QString& want) {
    for (int i = 0; i < 50; ++i) {
        if (pactl(args).contains(want)) return true;
        QThread::msleep(100);
    }
    return false;
}

TEST(AudioVolume, SinkVolumeAndMuteAreSetThroughTheEngine) {
    if (!startServer()) GTEST_SKIP() << "no PulseAudio server";
    const QString sink = QStringLiteral("speaker_volume_test");
    const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=") + sink});
    ASSERT_FALSE(module.isEmpty());
    pactl({QStringLiteral("set-sink-mute"), sink, QStringLiteral("1")});
    {
        platform::RealClock clock;
        auto engine = platform::makePulseAudioEngine(clock);
        // Asked before the server is reached: applied once it is.
        EXPECT_FALSE(platform::setDeviceVolume(*engine, 0.4f, false, sink));
        ASSERT_TRUE(engine->init());
        EXPECT_TRUE(becomes({QStringLiteral("get-sink-volume"), sink}, QStringLiteral("40%")));
        EXPECT_TRUE(becomes({QStringLiteral("get-sink-mute"), sink}, QStringLiteral("no")));
        EXPECT_TRUE(platform::setDeviceVolume(*engine, 0.9f, true, sink));
        EXPECT_TRUE(becomes({QStringLiteral("get-sink-volume"), sink}, QStringLiteral("90%")));
        EXPECT_TRUE(becomes({QStringLiteral("get-sink-mute"), sink}, QStringLiteral("yes")));
        auto null = platform::makeNullAudioEngine(clock);
        EXPECT_FALSE(platform::setDeviceVolume(*null, 0.5f, false, sink));
    }
    pactl({QStringLiteral("unload-module"), module});
}

}  // namespace
