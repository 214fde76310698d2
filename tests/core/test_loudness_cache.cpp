// The loudness measurements of the files: made once on the workers, kept in the database for
// the next run, made again when a file changes; and the on/off setting of a new installation
// against an upgrade.
#include "platform/clock/virtualclock.h"
#include "platform/store/database.h"
#include "speaker/core/loudness.h"
#include "tests/platform/audio/fixtures.h"
#include "tests/support/services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class LoudnessCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        testsupport::wireServices(services, dir.path() + QLatin1Char('/'), clock, prompter, trace);
        ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("draft.dat")), QStringLiteral("k")));
    }
    // Lets the workers answer (real time: the analysis runs on threads).
    static void settle(core::LoudnessLibrary& lib) {
        QElapsedTimer t;
        t.start();
        while (lib.busy() && t.elapsed() < 20000) QCoreApplication::processEvents();
        ASSERT_FALSE(lib.busy());
    }
    int measured() const { return int(trace.events(QStringLiteral("loudness")).size()); }
    bool tone(const char* name, double dbfs, double seconds) {
        return audiotest::writeTone(dir.filePath(QString::fromLatin1(name)),
                                    {seconds, 44100, 2, 997, std::pow(10.0, dbfs / 20.0)});
    }

    QTemporaryDir dir;
    platform::VirtualClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 0))};
    platform::ScriptedPrompter prompter;
    platform::Trace trace{clock};
    core::Services services;
    platform::Database db;
};

}  // namespace

TEST_F(LoudnessCache, FileIsMeasuredOnceAndAgainWhenItChanges) {
    ASSERT_TRUE(tone("bell.wav", -30, 3));
    {
        core::LoudnessLibrary lib(services, &db);
        // Not measured yet: unity, and measured for the next time.
        const auto first = lib.levelFor(QStringLiteral("bell.wav"));
        EXPECT_FALSE(first.lufs);
        EXPECT_EQ(first.gainDb, 0.0);
        settle(lib);
        EXPECT_EQ(measured(), 1);
        const auto second = lib.levelFor(dir.filePath(QStringLiteral("bell.wav")));
        ASSERT_TRUE(second.lufs);
        EXPECT_NEAR(*second.lufs, -30, 0.1);
        EXPECT_NEAR(second.gainDb, +12, 0.1);  // to -18 LUFS, a new installation: on
        lib.measure({QStringLiteral("bell.wav")});
        settle(lib);
        EXPECT_EQ(measured(), 1) << "an unchanged file is not measured again";
    }
    {
        // The next run finds the measurement in the database.
        core::LoudnessLibrary lib(services, &db);
        ASSERT_TRUE(lib.known(QStringLiteral("bell.wav")));
        lib.measure({QStringLiteral("bell.wav")});
        settle(lib);
        EXPECT_EQ(measured(), 1);
        // The file is replaced by a louder one: its old measurement no longer counts.
        ASSERT_TRUE(tone("bell.wav", -10, 2));
        EXPECT_FALSE(lib.known(QStringLiteral("bell.wav")));
        EXPECT_EQ(lib.levelFor(QStringLiteral("bell.wav")).gainDb, 0.0);
        settle(lib);
        EXPECT_EQ(measured(), 2);
        const auto level = lib.levelFor(QStringLiteral("bell.wav"));
        ASSERT_TRUE(level.lufs);
        EXPECT_NEAR(*level.lufs, -10, 0.1);
        EXPECT_EQ(lib.describe(QStringLiteral("bell.wav")),
                  QStringLiteral("\u221210.0 LUFS  \u22128.0 dB"));
    }
}

TEST_F(LoudnessCache, NewInstallationIsOnAndAnUpgradeKeepsItsLevels) {
    struct Case {
        const char* ini;  // nullptr: no setinfo.ini yet
        bool on;
        int target;
    };
    const Case cases[] = {{nullptr, true, -18},
                          {"[System]\nScheduling=0\n", false, -18},
                          {"[System]\nLoudness=1\nLoudnessTarget=-40\n", true, -30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "none");
        QFile::remove(services.iniPath());
        if (c.ini) {
            QFile f(services.iniPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        core::LoudnessLibrary lib(services, nullptr);
        EXPECT_EQ(lib.settings().on, c.on);
        // Held to its range; the choice is written, so it holds from here on.
        EXPECT_EQ(lib.settings().target, c.target);
        EXPECT_EQ(services.preferences().readBool(core::pref::Loudness), c.on);
        EXPECT_EQ(lib.speechTarget().has_value(), c.on);
    }
}
