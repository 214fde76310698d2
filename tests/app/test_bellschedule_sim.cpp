// Rehearsals of the bell timetable: a hand-made timetable rings at its times, and the shipped
// timetable's bells are heard in the --wav mix.
#include "sim/options.h"
#include "sim/rehearsal.h"
#include "speaker/core/dm.h"
#include "tests/app/rehearse.h"
#include "tests/platform/audio/fixtures.h"
#include "tests/support/tablerows.h"

#include "platform/prompter/prompter.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Going through QVariant turns numeric JSON values such as "row" and "volume" into their decimal
// text, so the expected strings can be compared as text; a key the event lacks yields an empty
// string.
QString field(const QJsonObject& e, const char* name) {
    return e.value(QString::fromLatin1(name)).toVariant().toString();
}

// QFile::copy does not overwrite an existing file, so this returns false if draft.dat is already
// in the folder; each test starts from a fresh QTemporaryDir, so it is empty the first time.
bool copyDatabase(const QTemporaryDir& dir) {
    return QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                       dir.filePath(QStringLiteral("draft.dat")));
}

}  // namespace

TEST(BellRehearsal, HandMadeTimetableRingsAtItsTimes) {
    QTemporaryDir dir;
    ASSERT_TRUE(copyDatabase(dir));
    // The sound files sit in a folder whose name contains a blank, and the entries refer to them
    // by that relative path.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("my bells")));
    ASSERT_TRUE(audiotest::writeTone(dir.filePath(QStringLiteral("my bells/ding.wav")),
                                     {5, 8000, 1, 880.0, 0.5, 0}));
    ASSERT_TRUE(audiotest::writeTone(dir.filePath(QStringLiteral("my bells/loop.wav")),
                                     {20, 8000, 1, 440.0, 0.5, 0}));
    // A name with a blank and quotes.
    {
        // The braces close this DM and its prompter before the rehearsal below opens the same
        // folder.
        platform::ScriptedPrompter prompter;
        auto dm = core::DM::create(dir.path(), prompter);
        ASSERT_TRUE(dm);
        platform::Database& db = dm->conn1();
        // Inside the SQL literal each quote is doubled, so the stored timetable name is 测试 '铃声',
        // exactly the `table` string that both entries name below.
        ASSERT_TRUE(db.exec(QStringLiteral(
            "INSERT INTO scheduling (id, scheduling) VALUES (20, '测试 ''铃声''')")));
        const QString table = QStringLiteral("测试 '铃声'");
        const QString single = QStringLiteral("单曲播放");
        // Two rows go in a single exec, at volumes 80 and 90; the expected events call them rows 1
        // and 2, in the order they are inserted here.
        ASSERT_TRUE(db.exec(
            testsupport::entrySql({QStringLiteral("叮"), QStringLiteral("my bells/ding.wav"),
                                   QStringLiteral("08:00:00"), QStringLiteral("08:00:20"), false,
                                   single, table, 80}) +
            testsupport::entrySql({QStringLiteral("循环"), QStringLiteral("my bells/loop.wav"),
                                   QStringLiteral("08:01:00"), QStringLiteral("08:02:00"), true,
                                   single, table, 90})));
    }
    // The fourth timetable of the selector is ours.
    QFile ini(dir.filePath(QStringLiteral("setinfo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[System]\nScheduling=3\n");
    ini.close();

    // The rehearsed span, 07:59 to 08:03, covers both entries' windows, 08:00:00–08:00:20 and
    // 08:01:00–08:02:00.
    const auto events = testsupport::rehearsalEvents(
        {QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
         QStringLiteral("2026-12-14 07:59:00"), QStringLiteral("--to"),
         QStringLiteral("2026-12-14 08:03:00")});
    QStringList seen;
    for (const QJsonObject& e : events) {
        const QString ev = field(e, "ev");
        if (!ev.startsWith(QStringLiteral("bell."))) continue;
        // mid(11, 8) skips "yyyy-MM-dd " and keeps hh:mm:ss, so "…08:00:01.000" becomes
        // "08:00:01"; a start line ends with the volume, a stop line with its reason.
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(ev, field(e, "t").mid(11, 8), field(e, "row"),
                         ev == QLatin1String("bell.start") ? field(e, "volume")
                                                           : field(e, "reason"));
    }
    // Each bell starts one second after its entry's start time and stops exactly at its entry's
    // end time, with reason "window".
    EXPECT_EQ(seen, (QStringList{QStringLiteral("bell.start 08:00:01 1 80"),
                                 QStringLiteral("bell.stop 08:00:20 1 window"),
                                 QStringLiteral("bell.start 08:01:01 2 90"),
                                 QStringLiteral("bell.stop 08:02:00 2 window")}));
}

TEST(BellRehearsal, ShippedTimetableBellIsHeard) {
    QTemporaryDir dir;
    ASSERT_TRUE(copyDatabase(dir));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bells")));
    // Only this one bell file is staged, so the expected name 上课铃 depends on the shipped timetable
    // pointing at bells/shangke.wav.
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/bells/shangke.wav"),
                            dir.filePath(QStringLiteral("bells/shangke.wav"))));
    const QString wav = dir.filePath(QStringLiteral("day.wav"));
    // The first timetable (夏季作息时间) rings 上课铃 from 08:00:00 to 08:00:30.
    const auto events = testsupport::rehearsalEvents(
        {QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
         QStringLiteral("2026-12-14 07:59:50"), QStringLiteral("--to"),
         QStringLiteral("2026-12-14 08:00:10"), QStringLiteral("--wav"), wav});
    int starts = 0;
    for (const QJsonObject& e : events)
        if (field(e, "ev") == QLatin1String("bell.start")) {
            ++starts;
            EXPECT_EQ(field(e, "name"), QStringLiteral("上课铃"));
        }
    // Exactly one start inside the 20 s span.
    EXPECT_EQ(starts, 1);
    const auto sound = audiotest::readSound(wav);
    ASSERT_GT(sound.rate, 0);
    // Widened to long long so that products such as 11 * rate are computed in 64 bits.
    const long long rate = sound.rate;
    // The mix starts at 07:59:50, so its first 10 s cover the time up to 08:00:00, before any
    // bell.
    EXPECT_LT(audiotest::rms(sound, 0, 10 * rate), 0.001) << "silence before the bell";
    // The bell starts at 08:00:01, 11 s into the mix; measuring from 11.2 s to 13 s skips its
    // onset, e.g. at 8000 Hz samples 89600 to 104000.
    EXPECT_GT(audiotest::rms(sound, 11 * rate + rate / 5, 13 * rate), 0.01) << "the bell rings";
}
