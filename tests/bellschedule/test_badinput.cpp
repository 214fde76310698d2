// Entries that cannot play: the row stays marked, the status bar says why, and the bell that
// is playing goes on; windows that can never ring, volumes out of range, files removed while
// they play. Timetable names with blanks, quotes and many characters work.
#include "bellschedfixture.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <algorithm>

using bellschedule::BellGrid;
using namespace bellschedtest;

namespace {

// Unlike the fixture's helper, this one takes the file first, uses it as the entry's name as well,
// and sets the play model.
Entry entry(const QString& file, const char* start, const char* end, const char* model) {
    Entry e;
    e.name = file;
    e.file = file;
    e.start = QString::fromLatin1(start);
    e.end = QString::fromLatin1(end);
    e.model = QString::fromUtf8(model);
    return e;
}

}  // namespace

class BadInput : public BellSchedTest {};

TEST_F(BadInput, RowStaysMarkedStatusSaysWhyAndTheBellPlaysOn) {
    // 15 minutes at a low rate outlasts the 08:00–08:10 window, so the only stop expected is the
    // window's end.
    const QString playing = wav(QStringLiteral("playing.wav"), 15 * 60, 2000);
    QFile garbage(dir.filePath(QStringLiteral("garbage.wav")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // 4000 bytes of 'x' under a .wav name are not audio and should be reported as unplayable.
    garbage.write(QByteArray(4000, 'x'));
    garbage.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("empty")));
    // This also leaves the list entry in row 5 with no tracks.
    ASSERT_TRUE(dm->conn1().exec(QStringLiteral("delete from filelist")));  // shipped tracks
    // Rows follow start order: 1 plays throughout, 2 is an absolute missing path, 3 and 4 are
    // expected to be reported as paths under dir, and 5 is the list entry.
    addTimetable(
        QStringLiteral("坏"),
        {entry(playing, "08:00:00", "08:10:00", "单曲播放"),
         entry(dir.filePath(QStringLiteral("missing.wav")), "08:01:00", "08:01:30", "单曲播放"),
         entry(QStringLiteral("garbage.wav"), "08:02:00", "08:02:30", "单曲播放"),
         entry(QStringLiteral("目录empty"), "08:03:00", "08:03:30", "顺序播放"),
         entry(QStringLiteral("播放列表框音乐"), "08:04:00", "08:04:30", "随机播放")});
    start(QStringLiteral("坏"));
    struct Case {
        int row;
        QTime after;
        const char* reason;
        QString status;
    };
    // Each case is checked 10 seconds after its entry's start. advanceTo only moves forward, so
    // the cases must stay in start order.
    const std::vector<Case> cases{
        {2, QTime(8, 1, 10), "missing",
         QStringLiteral("文件：") + dir.filePath(QStringLiteral("missing.wav")) +
             QStringLiteral(" 不存在")},
        {3, QTime(8, 2, 10), "unplayable",
         QStringLiteral("不能播放:") + dir.filePath(QStringLiteral("garbage.wav"))},
        {4, QTime(8, 3, 10), "empty-folder",
         QStringLiteral("目录：") + dir.filePath(QStringLiteral("empty")) +
             QStringLiteral(" 没有可播放的文件")},
        {5, QTime(8, 4, 10), "empty-list", QStringLiteral("播放列表框没有歌曲")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        advanceTo(c.after);
        // A failed entry still gets its tick, so it is not tried again.
        EXPECT_EQ(bells->grid().cell(c.row, BellGrid::ColMark), BellGrid::kTick);
        EXPECT_EQ(statusPanels[3], c.status);
        const auto fails = trace.events(QStringLiteral("bell.fail"));
        ASSERT_FALSE(fails.empty());
        EXPECT_EQ(fails.back().value(QStringLiteral("row")).toInt(), c.row);
        EXPECT_EQ(fails.back().value(QStringLiteral("reason")).toString(), QLatin1String(c.reason));
        // The failure leaves row 1's stream untouched.
        EXPECT_TRUE(channel->hasStream());
        EXPECT_EQ(channel->currentFile(), playing);
    }
    // At 08:11 only row 1's window has closed with a stream, so the failed rows add no stop
    // events.
    advanceTo(QTime(8, 11, 0));
    const auto stops = trace.events(QStringLiteral("bell.stop"));
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].value(QStringLiteral("row")).toInt(), 1);
    EXPECT_EQ(stops[0].value(QStringLiteral("reason")).toString(), QLatin1String("window"));
    EXPECT_TRUE(stops[0].value(QStringLiteral("t")).toString().contains(QLatin1String("08:10:00")));
}

// The empty start on a looping entry would cover midnight to 08:05, and "8:3" is not in hh:mm:ss
// form.
TEST_F(BadInput, EntryWithoutAValidStartOrEndNeverPlays) {
    const QString bell = wav(QStringLiteral("bell.wav"), 20);
    Entry noStart = entry(bell, "", "08:05:00", "单曲播放");
    noStart.name = QStringLiteral("无开始");
    noStart.loop = true;  // would play from midnight to 08:05 if "" counted as a time
    Entry badEnd = entry(bell, "08:01:00", "8:3", "单曲播放");
    badEnd.name = QStringLiteral("坏结束");
    Entry good = entry(bell, "08:02:00", "08:02:30", "单曲播放");
    good.name = QStringLiteral("好");
    addTimetable(QStringLiteral("时间"), {noStart, badEnd, good});
    start(QStringLiteral("时间"));
    // Told once, at the rebuild: the status bar names the first, the trace every one.
    EXPECT_TRUE(statusPanels[3].contains(QStringLiteral("无开始")))
        << statusPanels[3].toStdString();
    EXPECT_TRUE(statusPanels[3].contains(QStringLiteral("无效")));
    // Both bad entries are reported once, when start rebuilds the grid.
    EXPECT_EQ(trace.events(QStringLiteral("bell.invalid")).size(), 2u);
    // The grid shows them.
    for (int row : {1, 2}) {
        // The row is found by name because nothing here fixes where entries with invalid times
        // sort. 0 means the name was not found.
        const int r = [&] {
            for (int i = 1; i <= bells->grid().entryRows(); ++i)
                if (bells->grid().cell(i, BellGrid::ColName) ==
                    (row == 1 ? QStringLiteral("无开始") : QStringLiteral("坏结束")))
                    return i;
            return 0;
        }();
        ASSERT_GT(r, 0);
        EXPECT_FALSE(bells->grid().hasValidTimes(r));
        EXPECT_TRUE(bells->grid()
                        .data(bells->grid().index(r - 1, BellGrid::ColStart), Qt::ToolTipRole)
                        .isValid());
    }
    advanceTo(QTime(8, 6, 0));
    QStringList started;
    for (const auto& e : trace.events(QStringLiteral("bell.start")))
        started << e.value(QStringLiteral("name")).toString();
    EXPECT_EQ(started, QStringList{QStringLiteral("好")});
    // The count is unchanged at 08:06, so the due check does not report invalid entries again.
    EXPECT_EQ(trace.events(QStringLiteral("bell.invalid")).size(), 2u);
}

TEST_F(BadInput, TimetableNamesAsTheyAre) {
    const QString bell = wav(QStringLiteral("bell.wav"), 3);
    // Fifty copies of one character checks a long name, next to a name that mixes blanks with
    // single and double quotes.
    const QString long50 = QString(50, QChar(0x94c3));  // 铃 × 50
    for (const QString& name : {QStringLiteral("早 上 'A' \"B\""), long50}) {
        SCOPED_TRACE(name.toStdString());
        // The clock and trace are reset for each name so its 08:00 entry comes due again. Both
        // timetables stay in the database, so start must select by name.
        clock.setWallTime(QDateTime(QDate(2026, 12, 14), QTime(7, 59, 0)));
        trace.clear();
        addTimetable(name, {entry(bell, "08:00:00", "08:00:30", "单曲播放")});
        start(name);
        EXPECT_EQ(Comb1.currentText(), name);
        ASSERT_EQ(bells->grid().entryRows(), 1);
        advanceTo(QTime(8, 0, 2));
        const auto starts = trace.events(QStringLiteral("bell.start"));
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].value(QStringLiteral("file")).toString(), bell);
    }
}

// Windows that can never ring are marked as the invalid times are, each with its reason: the
// end before the start (also one written across midnight), no time at all, one second.
TEST_F(BadInput, WindowsThatCanNeverRingAreMarkedWithTheirReason) {
    const QString bell = wav(QStringLiteral("bell.wav"), 3);
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        const char* reason;  // null: a window that rings
        const char* says;
    };
    // 08:04:00–08:04:02 is the shortest window expected to ring; a one-second gap is already too
    // short. A null reason marks the valid case.
    const Case cases[] = {
        {"倒置", "08:05:00", "08:01:00", "end-before-start", "结束时间早于开始时间"},
        {"跨午夜", "23:59:50", "00:00:10", "end-before-start", "不能跨过午夜"},
        {"零长", "08:02:00", "08:02:00", "zero-length", "开始时间和结束时间相同"},
        {"一秒", "08:03:00", "08:03:01", "too-short", "只差一秒"},
        {"两秒", "08:04:00", "08:04:02", nullptr, ""},
    };
    std::vector<Entry> entries;
    for (const Case& c : cases) {
        Entry e = entry(bell, c.start, c.end, "单曲播放");
        e.name = QString::fromUtf8(c.name);
        entries.push_back(e);
    }
    addTimetable(QStringLiteral("永不"), entries);
    start(QStringLiteral("永不"));
    const auto invalid = trace.events(QStringLiteral("bell.invalid"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        int row = 0;
        for (int r = 1; r <= bells->grid().entryRows(); ++r)
            if (bells->grid().cell(r, BellGrid::ColName) == name) row = r;
        ASSERT_GT(row, 0);
        const QModelIndex start = bells->grid().index(row - 1, BellGrid::ColStart);
        const QVariant tip = bells->grid().data(start, Qt::ToolTipRole);
        // An end iterator means no invalid event named this entry.
        const auto told = std::find_if(invalid.begin(), invalid.end(), [&](const QJsonObject& e) {
            return e.value(QStringLiteral("name")).toString() == name;
        });
        if (!c.reason) {
            EXPECT_TRUE(bells->grid().hasValidTimes(row));
            EXPECT_FALSE(tip.isValid());
            EXPECT_EQ(told, invalid.end());
            continue;
        }
        EXPECT_FALSE(bells->grid().hasValidTimes(row));
        // Each invalid start cell gets a red background.
        EXPECT_EQ(bells->grid().data(start, Qt::BackgroundRole), QVariant(QColor(192, 0, 0)));
        EXPECT_TRUE(tip.toString().contains(QString::fromUtf8(c.says)))
            << tip.toString().toStdString();
        ASSERT_NE(told, invalid.end());
        EXPECT_EQ(told->value(QStringLiteral("reason")).toString(), QLatin1String(c.reason));
    }
    // The status bar names the first (in the order of start times) with its reason.
    EXPECT_TRUE(statusPanels[3].contains(QStringLiteral("零长"))) << statusPanels[3].toStdString();
    EXPECT_TRUE(statusPanels[3].contains(QStringLiteral("开始时间和结束时间相同")));
    advanceTo(QTime(8, 6, 0));
    QStringList started;
    for (const auto& e : trace.events(QStringLiteral("bell.start")))
        started << e.value(QStringLiteral("name")).toString();
    EXPECT_EQ(started, QStringList{QStringLiteral("两秒")});
}

// A volume far outside 0..100 in the table plays, and is traced, as the nearest end of it.
TEST_F(BadInput, VolumesOutOfRangeAreCutWhereTheyAreRead) {
    const QString bell = wav(QStringLiteral("bell.wav"), 3);
    Entry loud = entry(bell, "08:00:00", "08:00:30", "单曲播放");
    // Both extremes fit in an int, so the clamping is tested and not an overflow.
    loud.volume = 1000000000;
    Entry quiet = entry(bell, "08:01:00", "08:01:30", "单曲播放");
    quiet.volume = -1000000000;
    addTimetable(QStringLiteral("音量"), {loud, quiet});
    start(QStringLiteral("音量"));
    // By 08:01:02 both entries have started, at about 08:00:01 and 08:01:01.
    advanceTo(QTime(8, 1, 2));
    QList<int> bellVolumes, channelVolumes;
    for (const auto& e : trace.events(QStringLiteral("bell.start")))
        bellVolumes << e.value(QStringLiteral("volume")).toInt();
    for (const auto& e : trace.events(QStringLiteral("channel.play")))
        channelVolumes << e.value(QStringLiteral("volume")).toInt();
    EXPECT_EQ(bellVolumes, (QList<int>{100, 0}));
    EXPECT_EQ(channelVolumes, (QList<int>{100, 0}));
}

// A looping bell whose file is removed while it plays: the failed reopen is reported as a
// missing file and the entry ends at once, not at its end time.
TEST_F(BadInput, ALoopWhoseFileIsRemovedEndsWithTheReason) {
    const QString file = wav(QStringLiteral("loop.wav"), 5);
    Entry loop = entry(file, "08:00:00", "08:10:00", "单曲播放");
    loop.loop = true;
    addTimetable(QStringLiteral("删除"), {loop});
    start(QStringLiteral("删除"));
    // The loop starts at about 08:00:01, and the 5-second file ends near 08:00:06. Removing it at
    // 08:00:03 makes that reopen fail.
    advanceTo(QTime(8, 0, 3));
    ASSERT_TRUE(channel->hasStream());
    ASSERT_TRUE(QFile::remove(file));
    advanceTo(QTime(8, 0, 30));
    const auto fails = trace.events(QStringLiteral("channel.fail"));
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0].value(QStringLiteral("reason")).toString(), QLatin1String("missing"));
    const auto stops = trace.events(QStringLiteral("bell.stop"));
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].value(QStringLiteral("reason")).toString(), QLatin1String("missing"));
    EXPECT_FALSE(channel->hasStream());
    // The loop flag is cleared along with the stream, so nothing tries to reopen the file again.
    EXPECT_FALSE(channel->cycleplay);
    // At 08:11, after the window's end, there is still a single stop, so the window's end does not
    // stop the entry a second time.
    advanceTo(QTime(8, 11, 0));
    EXPECT_EQ(trace.events(QStringLiteral("bell.stop")).size(), 1u);
    EXPECT_EQ(trace.events(QStringLiteral("channel.fail")).size(), 1u);
}

// A list whose tracks are removed while it plays: each is reported missing and skipped, and
// the entry ends when nothing is left.
TEST_F(BadInput, AListWhoseFilesAreRemovedReportsEachAndEndsTheEntry) {
    for (const char* name : {"1.wav", "2.wav", "3.wav"}) {
        const QString file = wav(QString::fromLatin1(name), 4);
        // The three tracks go into the in-memory store, and getfilelist loads them into the
        // library.
        store.append(QString::fromLatin1(name), file);
    }
    library->getfilelist();
    addTimetable(QStringLiteral("列表"),
                 {entry(QStringLiteral("播放列表框音乐"), "08:00:00", "08:10:00", "顺序播放")});
    start(QStringLiteral("列表"));
    advanceTo(QTime(8, 0, 2));
    ASSERT_TRUE(channel->hasStream());
    // Track 2 is deleted and track 3 renamed, so both stored paths are now missing. Track 1 (4 s)
    // ends around 08:00:05, and the two failures follow well before 08:00:20.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("2.wav"))));
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("3.wav")),
                              dir.filePath(QStringLiteral("3 renamed.wav"))));
    advanceTo(QTime(8, 0, 20));
    const auto fails = trace.events(QStringLiteral("channel.fail"));
    ASSERT_EQ(fails.size(), 2u);
    for (const auto& f : fails)
        EXPECT_EQ(f.value(QStringLiteral("reason")).toString(), QLatin1String("missing"));
    const auto stops = trace.events(QStringLiteral("bell.stop"));
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_FALSE(channel->hasStream());
}
