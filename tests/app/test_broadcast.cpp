// The today list and its scheduler in the whole program: plans of our own in a copy of the
// staged database, the virtual clock, real synthesis on the null audio device.
#include "common/paths.h"
#include "common/textcodec.h"
#include "platform/audio/audioengine.h"
#include "platform/clock/virtualclock.h"
#include "platform/prompter/prompter.h"
#include "platform/speech/speechengine.h"
#include "platform/store/database.h"
#include "platform/trace/trace.h"
#include "sim/options.h"
#include "sim/rehearsal.h"
#include "speaker/app/mainwindow.h"
#include "speaker/app/runtime.h"
#include "speaker/app/windows.h"
#include "speaker/broadcast/textscheduler.h"
#include "speaker/core/dm.h"
#include "speaker/services/password.h"
#include "speaker/speech/manualreading.h"
#include "speaker/speech/voicepanel.h"
#include "tests/platform/audio/fixtures.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

using broadcast::TodayList;

// 2026-12-14 is a Monday.
const QDate kMonday(2026, 12, 14);

// One row of the draft table, filled in by addPlan; a test sets only the fields it needs, and the
// rest keep these defaults.
struct Plan {
    int id;
    QString start;
    QString end;
    int times = 1;
    int pause = 0;
    int textId = 1;
    // addPlan writes this flag into the isstop column, while txtplay is always written as -1.
    bool timed = true;                         // "定时"
    QString days = QStringLiteral("1111111");  // Monday … Sunday
    bool music = false;
    bool musicEnded = false;
    // The default names a voice that is not installed, so a plan's voice choice is exercised by
    // the fallback test below.
    QString speaker = QStringLiteral("女声 国语 - VW Hui");  // not installed here
};

// In the database, true is stored as -1 and false as 0.
QString flag(bool on) {
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

// Reads the trace event's "t" stamp at millisecond precision, so gaps between events can be
// measured in ms.
qint64 msOf(const QJsonObject& ev) {
    return QDateTime::fromString(ev.value(QStringLiteral("t")).toString(),
                                 QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
        .toMSecsSinceEpoch();
}

// A local time on the given day, Monday by default.
QDateTime at(const QString& hhmmss, const QDate& day = kMonday) {
    return QDateTime(day, QTime::fromString(hhmmss, QStringLiteral("hh:mm:ss")));
}

// About 30 s of speech (checked by the tests that depend on it).
QString longText() {
    // Six copies of one sentence; the timing tests need each reading to outlast the 20 s pauses
    // and the 10 s windows used below.
    QString text;
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral("各位顾客，欢迎光临本店，今天的营业时间到晚上九点。");
    return text;
}

class BroadcastTest : public ::testing::Test {
protected:
    // By default the virtual clock starts 30 s before the 10:00 plans; subclasses pass another
    // start.
    explicit BroadcastTest(const QDateTime& from = at(QStringLiteral("09:59:30"))) : clock(from) {}

    void SetUp() override {
        // Each test works on its own copy of the staged database in its own temporary folder.
        ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                                dir.filePath(QStringLiteral("draft.dat"))));
        // Clears plans, holidays and texts, so only rows added by the test exist; text 1 is long
        // and text 2 is short, and plans default to text 1.
        sql(QStringLiteral("delete from draft; delete from holiday; delete from textfile;"));
        addText(1, longText());
        addText(2, QStringLiteral("短的通知。"));
    }

    // Opens a new connection for each call, using the password the DM derives from the file's
    // connection string. A failing ASSERT here returns only from this helper; gtest still records
    // the failure.
    void sql(const QString& text) {
        const QString path = dir.filePath(QStringLiteral("draft.dat"));
        platform::Database db;
        ASSERT_TRUE(db.open(path, core::DM::databasePassword(core::DM::connectionString(path))));
        ASSERT_TRUE(db.exec(text)) << db.errorText().toStdString();
    }
    // The content is put between quotes as it stands, so it must not contain a single quote; a
    // null QString is written as SQL NULL.
    void addText(int id, const QString& content) {
        sql(QStringLiteral("insert into textfile (ID, title, content) values (%1, '稿%1', %2)")
                .arg(id)
                .arg(content.isNull() ? QStringLiteral("NULL")
                                      : QLatin1Char('\'') + content + QLatin1Char('\'')));
    }
    // Columns in order: id, start, end, the seven day flags (from the 1/0 string), txtplay -1,
    // isstop from `timed`, dumpplay 0, stoptime from `pause`, txttimes from `times`, ttsvolume 95,
    // musicvolume 8, rate 0, the speaker, the two music flags and the text id.
    void addPlan(const Plan& p) {
        QStringList days;
        for (QChar c : p.days) days << flag(c == QLatin1Char('1'));
        sql(QStringLiteral(
                "insert into draft (id, playtime, endtime, Monday, Tuesday, Wednesday, Thursday, "
                "Friday, Saturday, Sunday, txtplay, isstop, dumpplay, stoptime, txttimes, "
                "ttsvolume, musicvolume, rate, speaker, playmusic, musicended, textfileid) "
                "values (%1, '%2', '%3', %4, -1, %5, 0, %6, %7, 95, 8, 0, '%8', %9, %10, %11)")
                .arg(p.id)
                .arg(p.start, p.end, days.join(QLatin1Char(',')), flag(p.timed))
                .arg(p.pause)
                .arg(p.times)
                .arg(p.speaker, flag(p.music), flag(p.musicEnded))
                .arg(p.textId));
    }
    // The date is stored with a time of day attached; txt and mp3 set whether text and music are
    // off that day.
    void addHoliday(const QDate& day, bool txt, bool mp3) {
        sql(QStringLiteral("insert into holiday (\"date\", txt, mp3, remark) values "
                           "('%1 08:49:33', %2, %3, '假日')")
                .arg(day.toString(QStringLiteral("yyyy-MM-dd")), flag(txt), flag(mp3)));
    }

    // Must run after the database rows are in place, since the windows are built from it here.
    // Keeping the trace lets events() read what happened. Quit is made a no-op, and the password
    // dialog is answered with an empty password.
    void start() {
        runtime = std::make_unique<app::Runtime>(clock, prompter, dir.path(),
                                                 platform::makeNullAudioEngine(clock));
        runtime->trace().setKeep(true);
        runtime->services().quit = [] {};
        prompter.setDialogScript(QStringLiteral("f_password"), [](QDialog& dialog) {
            return services::typePassword(static_cast<services::Tf_password&>(dialog), QString());
        });
        windows = app::createWindows(runtime->services());
        ASSERT_TRUE(windows);
        windows->f_speaker->show();
        ASSERT_TRUE(runtime->services().speech->available());
    }
    // The windows go first because they were created from the runtime's services.
    void TearDown() override {
        windows.reset();
        runtime.reset();
    }

    void runUntil(const QDateTime& t) { clock.runUntil(t); }
    app::Tf_speaker& window() { return *windows->f_speaker; }
    broadcast::TextScheduler& scheduler() { return *window().textScheduler(); }
    TodayList& list() { return scheduler().list(); }
    // Only works after start(), since it reads the runtime's kept trace.
    std::vector<QJsonObject> events(const char* ev) const {
        return runtime->trace().events(QString::fromLatin1(ev));
    }
    std::vector<int> ids(const char* ev) const {
        std::vector<int> out;
        for (const auto& e : events(ev)) out.push_back(e.value(QStringLiteral("id")).toInt());
        return out;
    }
    // Runs on until the reading ends.
    void runIdle() {
        // Steps 100 ms at a time, at most 100000 steps, which is 10000 virtual seconds, so a
        // reading that never ends cannot hang the test.
        for (int i = 0; i < 100000 && window().reading()->state().readbusy; ++i) clock.advance(100);
    }

    // Members are destroyed in reverse order, so the folder outlives the clock, the runtime and
    // the windows that use it.
    QTemporaryDir dir;
    platform::VirtualClock clock;
    platform::ScriptedPrompter prompter;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Windows> windows;
};

TEST_F(BroadcastTest, ThreeReadingsEachStartTheirPauseAfterTheEndOfTheOneBefore) {
    addPlan({.id = 5, .start = "10:00:00", .end = "10:05:00", .times = 3, .pause = 20});
    start();
    runUntil(at("10:00:30"));
    // While readings remain, the row is marked with an arrow; the tick comes only at the end.
    EXPECT_EQ(list().cell(1, TodayList::ColMark), QStringLiteral("→"));
    runUntil(at("10:05:00"));

    const auto starts = events("plan.start");
    const auto ends = events("reading.end");
    ASSERT_EQ(starts.size(), 3u);
    ASSERT_EQ(ends.size(), 3u);
    // The first step after the start time, i.e. during the second after it.
    EXPECT_GE(msOf(starts[0]), at("10:00:01").toMSecsSinceEpoch());
    EXPECT_LT(msOf(starts[0]), at("10:00:01").toMSecsSinceEpoch() + 100);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(starts[size_t(i)].value(QStringLiteral("id")).toInt(), 5);
        EXPECT_EQ(starts[size_t(i)].value(QStringLiteral("reading")).toInt(), i + 1);
        EXPECT_TRUE(ends[size_t(i)].value(QStringLiteral("completed")).toBool());
    }
    // The text is long enough for the pause to count from the end, not from the start.
    EXPECT_GT(msOf(ends[0]) - msOf(starts[0]), 20000);
    // Each later reading starts 20 s after the previous one's end, plus at most one 100 ms step:
    // the gap falls in (20000, 20100].
    for (int i = 1; i < 3; ++i) {
        const qint64 gap = msOf(starts[size_t(i)]) - msOf(ends[size_t(i - 1)]);
        EXPECT_GT(gap, 20000);
        EXPECT_LE(gap, 20100);
    }
    const auto done = events("plan.complete");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].value(QStringLiteral("reason")).toString(), QStringLiteral("readings"));
    // The plan completes within one step after its third reading ends.
    EXPECT_LE(msOf(done[0]) - msOf(ends[2]), 100);
    EXPECT_EQ(list().cell(1, TodayList::ColMark), QStringLiteral("√"));
    EXPECT_EQ(list().cell(1, TodayList::ColStatus), QStringLiteral("completed"));
    EXPECT_EQ(list().cell(1, TodayList::ColAllRead), QStringLiteral("√"));
}

// With a single reading, the row is ticked as soon as it starts, while its status stays empty
// until it completes.
TEST_F(BroadcastTest, OneReadingIsTickedWhenItStarts) {
    addPlan({.id = 7, .start = "10:00:00", .end = "10:05:00", .times = 1, .textId = 2});
    start();
    // 150 ms past 10:00:01 leaves room for the step that starts the plan.
    runUntil(at("10:00:01").addMSecs(150));
    ASSERT_EQ(ids("plan.start"), std::vector<int>{7});
    EXPECT_EQ(list().cell(1, TodayList::ColMark), QStringLiteral("√"));
    EXPECT_TRUE(list().cell(1, TodayList::ColStatus).isEmpty());
    runUntil(at("10:01:00"));
    EXPECT_EQ(ids("plan.complete"), std::vector<int>{7});
    EXPECT_EQ(list().cell(1, TodayList::ColStatus), QStringLiteral("completed"));
}

TEST_F(BroadcastTest, AWindowThatClosesDuringAReadingStopsIt) {
    // A 10 s window with a 5 s pause: the long text is still being read when the window closes, so
    // the second reading never starts.
    addPlan({.id = 3, .start = "10:00:00", .end = "10:00:10", .times = 2, .pause = 5});
    start();
    runUntil(at("10:01:00"));
    const auto done = events("plan.complete");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].value(QStringLiteral("reason")).toString(), QStringLiteral("window"));
    // At the first step after the end time.
    EXPECT_GE(msOf(done[0]), at("10:00:11").toMSecsSinceEpoch());
    EXPECT_LT(msOf(done[0]), at("10:00:11").toMSecsSinceEpoch() + 100);
    const auto ends = events("reading.end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].value(QStringLiteral("completed")).toBool());
    // The segment being spoken ends it; nothing after it is read.
    EXPECT_LT(msOf(ends[0]) - msOf(done[0]), 10000);
    EXPECT_EQ(list().cell(1, TodayList::ColMark), QStringLiteral("√"));
    EXPECT_EQ(list().cell(1, TodayList::ColStatus), QStringLiteral("completed"));
    // Once the window has stopped the plan, the scheduler no longer counts a plan as playing.
    EXPECT_FALSE(scheduler().planplaying);
}

TEST_F(BroadcastTest, APlanWhoseWindowPassesWhileAnEarlierOneReadsIsDoneUnread) {
    // Twenty long readings with 1 s pauses keep plan 1 busy until its 10:10 window ends, which
    // covers all of plan 2's 10:05–10:08 window.
    addPlan({.id = 1, .start = "10:00:00", .end = "10:10:00", .times = 20, .pause = 1});
    addPlan({.id = 2, .start = "10:05:00", .end = "10:08:00", .textId = 2});
    start();
    runUntil(at("10:12:00"));
    for (int id : ids("plan.start")) EXPECT_EQ(id, 1);
    EXPECT_EQ(ids("plan.complete"), std::vector<int>{1});
    // Plan 2 is ticked and completed without ever starting, and it emits no plan.complete of its
    // own.
    EXPECT_EQ(list().cell(2, TodayList::ColMark), QStringLiteral("√"));
    EXPECT_EQ(list().cell(2, TodayList::ColStatus), QStringLiteral("completed"));
}

TEST_F(BroadcastTest, PlansNotTimedOrNotForTodayAreSkippedWithoutAMark) {
    // Plan 1 is not timed, and plans 2 and 3 are off on Mondays (first day flag 0), so only plan 4
    // may run.
    addPlan({.id = 1, .start = "10:00:00", .end = "10:01:00", .textId = 2, .timed = false});
    addPlan({.id = 2,
             .start = "10:00:00",
             .end = "10:01:00",
             .textId = 2,
             .days = QStringLiteral("0111111")});
    addPlan({.id = 3,
             .start = "10:00:00",
             .end = "10:01:00",
             .textId = 2,
             .days = QStringLiteral("0111111")});
    addPlan({.id = 4, .start = "10:02:00", .end = "10:03:00", .textId = 2});
    start();
    runUntil(at("10:02:30"));
    EXPECT_EQ(ids("plan.start"), std::vector<int>{4});
    for (int row = 1; row <= 3; ++row) {
        EXPECT_TRUE(list().cell(row, TodayList::ColMark).isEmpty()) << row;
        EXPECT_TRUE(list().cell(row, TodayList::ColAllRead).isEmpty()) << row;
    }
}

TEST_F(BroadcastTest, ABlankOrMissingTextReadsNothingAndLeavesTheReadingFree) {
    // Text 3 is only blanks; plan 2 refers to text 99, which does not exist.
    addText(3, QStringLiteral("   "));
    addPlan({.id = 1, .start = "10:00:00", .end = "10:01:00", .times = 3, .textId = 3});
    addPlan({.id = 2, .start = "10:02:00", .end = "10:03:00", .times = 2, .textId = 99});
    start();
    // The rebuild names the plan whose text is empty.
    int warned = 0;
    for (const auto& box : prompter.shown())
        warned += box.text ==
                  QStringLiteral("您的播音计划引用了一条空的文稿，到时不能播音，请返回修改！");
    // Exactly one warning: the blank text causes one, and the missing text adds none.
    EXPECT_EQ(warned, 1);
    int replaced = 0;
    // Counts every change of the editor while the plans' windows pass.
    QObject::connect(window().Memo1, &QTextEdit::textChanged, [&replaced] { ++replaced; });
    runUntil(at("10:00:30"));
    EXPECT_FALSE(window().reading()->state().readbusy);
    EXPECT_LE(replaced, 2);  // cleared and set once, not at every step
    runUntil(at("10:04:00"));
    EXPECT_TRUE(events("plan.start").empty());
    EXPECT_TRUE(events("speech.segment").empty());
    for (int row = 1; row <= 2; ++row) {
        // Both rows end ticked and completed, though no plan.start was traced.
        EXPECT_EQ(list().cell(row, TodayList::ColMark), QStringLiteral("√")) << row;
        EXPECT_EQ(list().cell(row, TodayList::ColStatus), QStringLiteral("completed")) << row;
    }
}

TEST_F(BroadcastTest, ATextDeletedAfterTheListWasBuiltReadsNothing) {
    addPlan({.id = 1, .start = "10:00:00", .end = "10:01:00", .textId = 2});
    start();
    // The list has already copied the text when it was built; deleting the row afterwards must
    // still leave nothing spoken.
    EXPECT_EQ(list().cell(1, TodayList::ColContent), QStringLiteral("短的通知。"));
    sql(QStringLiteral("delete from textfile where ID=2"));
    runUntil(at("10:02:00"));
    EXPECT_TRUE(events("speech.segment").empty());
    EXPECT_FALSE(window().reading()->state().readbusy);
    EXPECT_EQ(list().cell(1, TodayList::ColStatus), QStringLiteral("completed"));
}

TEST_F(BroadcastTest, AVoiceNoLongerInstalledFallsBackToTheWindowsVoice) {
    addPlan({.id = 1, .start = "10:00:00", .end = "10:01:00", .textId = 2});
    start();
    const auto& voices = runtime->services().speech->voices();
    ASSERT_GE(voices.size(), 2u);
    // The window's voice panel and combo box both pick voice 1, while the engine is left on voice
    // 0; the segment must use voice 1, the one picked in the window.
    window().voicePanel()->selectvoice(1);
    window().flatComboBox1->setCurrentIndex(1);
    runtime->services().speech->selectVoice(0);
    runUntil(at("10:00:30"));
    const auto segs = events("speech.segment");
    ASSERT_FALSE(segs.empty());
    EXPECT_EQ(segs[0].value(QStringLiteral("voice")).toString(), voices[1].description);
}

TEST_F(BroadcastTest, APlanThatStartsDuringAManualReadingReplacesIt) {
    addPlan({.id = 1, .start = "10:00:00", .end = "10:05:00", .times = 2, .pause = 5, .textId = 2});
    start();
    // A manual reading of the long text is under way when the plan starts at 10:00:01.
    window().Memo1->setPlainText(longText());
    window().reading()->sb_jexuClick();
    runUntil(at("10:02:00"));
    // The manual reading ends after the segment it was speaking; the plan's text is read by
    // the plan's own readings, twice, each counted once.
    int planSegments = 0;
    qint64 planStart = msOf(events("plan.start").at(0));
    // Every segment other than the plan's text must come before the plan's first start, and the
    // plan's text is spoken exactly twice.
    for (const auto& e : events("speech.segment")) {
        if (e.value(QStringLiteral("text")).toString() == QStringLiteral("短的通知。"))
            ++planSegments;
        else
            EXPECT_LT(msOf(e), planStart);
    }
    EXPECT_EQ(planSegments, 2);
    EXPECT_EQ(ids("plan.start"), (std::vector<int>{1, 1}));
    EXPECT_EQ(ids("plan.complete"), std::vector<int>{1});
}

TEST_F(BroadcastTest, AHolidayForTodaySilencesThePlansFromStartUp) {
    // Plan 1's window has passed before start-up at 09:59:30; plan 2's window lies ahead.
    addPlan({.id = 1, .start = "09:00:00", .end = "09:10:00", .textId = 2});
    addPlan({.id = 2, .start = "10:00:00", .end = "10:01:00", .textId = 2});
    // Text off, music on for today, so only the text flag is set.
    addHoliday(kMonday, true, false);
    start();
    EXPECT_TRUE(window().notextday);
    EXPECT_FALSE(window().nomusicday);
    runUntil(at("10:02:00"));
    EXPECT_TRUE(events("plan.start").empty());
    // The tick of passed plans leaves them alone too.
    EXPECT_TRUE(list().cell(1, TodayList::ColMark).isEmpty());
}

// Plans with "播放音乐": the music starts with the first reading at the plan's music volume;
// with "文稿完后停止音乐" it stops as the plan completes, otherwise it plays on.
class MusicTest : public BroadcastTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MusicTest, MusicStartsWithTheFirstReadingAndStopsAfterThePlanOnlyWhenAsked) {
    const bool stopAfter = GetParam();
    // The track is placed at the folder's top level, not under mp3files.
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/mp3files/breeze.mp3"),
                            dir.filePath(QStringLiteral("breeze.mp3"))));
    addPlan({.id = 1,
             .start = "10:00:00",
             .end = "10:05:00",
             .times = 2,
             .pause = 5,
             .textId = 2,
             .music = true,
             .musicEnded = stopAfter});
    start();
    runUntil(at("10:06:00"));
    const auto starts = events("plan.start");
    const auto done = events("plan.complete");
    const auto plays = events("bgm.play");
    ASSERT_EQ(starts.size(), 2u);
    ASSERT_EQ(done.size(), 1u);
    ASSERT_FALSE(plays.empty());
    // The music starts in the same millisecond as the first reading.
    EXPECT_EQ(msOf(plays[0]), msOf(starts[0]));
    EXPECT_EQ(window().bj_v1->value(), 8);  // the plan's music volume
    const auto stops = events("bgm.stop");
    if (!stopAfter) {
        EXPECT_TRUE(stops.empty());
        return;
    }
    ASSERT_FALSE(stops.empty());
    // The music stops within 100 ms after the plan completes, and never before.
    EXPECT_GE(msOf(stops[0]), msOf(done[0]));
    EXPECT_LE(msOf(stops[0]) - msOf(done[0]), 100);
}

// Runs the test once with stopAfter false and once with true.
INSTANTIATE_TEST_SUITE_P(StopAfterTheText, MusicTest, ::testing::Bool());

class MidnightTest : public BroadcastTest {
protected:
    // The clock starts two minutes before the midnight that ends Monday.
    MidnightTest() : BroadcastTest(at("23:58:00")) {}
};

TEST_F(MidnightTest, AHolidayForTomorrowTakesEffectAtMidnightAndEndsTheNextOne) {
    // The holiday is Tuesday's, the day after the clock's start; the plan's window lies just after
    // midnight.
    const QDate tuesday = kMonday.addDays(1);
    addPlan({.id = 1, .start = "00:05:00", .end = "00:06:00", .textId = 2});
    addHoliday(tuesday, true, false);
    start();
    // Monday itself is no holiday, so text is still on before midnight.
    EXPECT_FALSE(window().notextday);
    runUntil(at("00:10:00", tuesday));
    EXPECT_TRUE(window().notextday);
    EXPECT_TRUE(events("plan.start").empty());
    // On to the next midnight by setting the clock, as a user might.
    clock.setWallTime(at("23:58:00", tuesday));
    // Past the next midnight, Wednesday is no holiday, so its 00:05 window reads once; Tuesday's
    // never started.
    runUntil(at("00:10:00", tuesday.addDays(1)));
    EXPECT_FALSE(window().notextday);
    EXPECT_EQ(ids("plan.start"), std::vector<int>{1});
}

}  // namespace

// The rehearsal program over a database of our own: the plans' events at their times, and
// none on a date without text broadcasts.
class BroadcastRehearsal : public BroadcastTest {
protected:
    // The events whose name begins with one of `kinds`.
    std::vector<QJsonObject> rehearse(const QString& from, const QString& to,
                                      const QStringList& more = {},
                                      const QStringList& kinds = {QStringLiteral("plan.")}) {
        // The test's folder and span are prepended to the extra options; a parse error fails the
        // test and leaves the list empty.
        QString error;
        const auto options = sim::parseOptions(
            QStringList{QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"), from,
                        QStringLiteral("--to"), to} +
                more,
            &error);
        EXPECT_TRUE(options) << error.toStdString();
        std::vector<QJsonObject> events;
        if (!options) return events;
        // Keeps each event whose name begins with any listed prefix; an event matching two
        // prefixes is kept twice.
        sim::rehearse(*options, [&](const QJsonObject& e) {
            const QString ev = e.value(QStringLiteral("ev")).toString();
            for (const QString& kind : kinds)
                if (ev.startsWith(kind)) events.push_back(e);
        });
        return events;
    }
};

TEST_F(BroadcastRehearsal, PlansStartAndCompleteAtTheirTimesAndNotOnAHoliday) {
    addPlan({.id = 1, .start = "08:00:00", .end = "08:05:00", .textId = 2});
    addPlan(
        {.id = 2, .start = "09:00:00", .end = "09:10:00", .times = 2, .pause = 10, .textId = 2});
    addPlan({.id = 3, .start = "09:30:00", .end = "09:30:05", .textId = 1});
    const auto events =
        rehearse(QStringLiteral("2026-12-14 07:00:00"), QStringLiteral("2026-12-14 10:00:00"));
    QStringList seen;
    for (const auto& e : events)
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(e.value(QStringLiteral("t")).toString().mid(11, 8),
                         e.value(QStringLiteral("ev")).toString())
                    .arg(e.value(QStringLiteral("id")).toInt())
                    .arg(e.contains(QStringLiteral("reason"))
                             ? e.value(QStringLiteral("reason")).toString()
                             : QString::number(e.value(QStringLiteral("reading")).toInt()));
    // Seven plan events: a start and a complete for plan 1, two starts and a complete for plan 2,
    // and a start and a complete for plan 3.
    ASSERT_EQ(seen.size(), 7) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(seen[0], QStringLiteral("08:00:01 plan.start 1 1"));
    EXPECT_TRUE(seen[1].startsWith(QStringLiteral("08:00:0")));
    EXPECT_TRUE(seen[1].endsWith(QStringLiteral("plan.complete 1 readings")));
    EXPECT_EQ(seen[2], QStringLiteral("09:00:01 plan.start 2 1"));
    EXPECT_TRUE(seen[3].startsWith(QStringLiteral("09:00:1")));  // a 1-2 s text, 10 s pause
    EXPECT_TRUE(seen[3].endsWith(QStringLiteral("plan.start 2 2")));
    EXPECT_TRUE(seen[4].endsWith(QStringLiteral("plan.complete 2 readings")));
    EXPECT_EQ(seen[5], QStringLiteral("09:30:01 plan.start 3 1"));
    // Plan 3's long text outlasts its 5 s window, so it completes one second after the end time,
    // with reason "window".
    EXPECT_EQ(seen[6], QStringLiteral("09:30:06 plan.complete 3 window"));

    // The same span with text off for the day yields no plan events at all.
    addHoliday(kMonday, true, false);
    EXPECT_TRUE(
        rehearse(QStringLiteral("2026-12-14 07:00:00"), QStringLiteral("2026-12-14 10:00:00"))
            .empty());
}

// ---------------------------------------------------------------- a small step at a bell's second

// A step of the wall clock smaller than ClockWatch::kStepMs, made late in the second of a
// bell's start: the bell scheduler's check and its rest after it read the clock once, so
// neither that bell nor the next one is lost.
struct SmallStep {
    // Milliseconds after 08:00:00 at which the clock is stepped.
    int atMs;    // after 08:00:00
    // How far the clock jumps forward, in milliseconds.
    int stepMs;  // forward
};

class BellStepTest : public BroadcastTest, public ::testing::WithParamInterface<SmallStep> {
protected:
    // Ten seconds before the first bell.
    BellStepTest() : BroadcastTest(at(QStringLiteral("07:59:50"))) {}
    void SetUp() override {
        BroadcastTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bells")));
        ASSERT_TRUE(audiotest::writeTone(dir.filePath(QStringLiteral("bells/short.wav")),
                                         {5, 8000, 1, 660.0, 0.5, 0}));
        // Replaces all timetables with one named T, holding two bells on every day, at 08:00:00
        // and 08:30:00.
        sql(QStringLiteral(
            "delete from sch_det; delete from scheduling; "
            "insert into scheduling (id, scheduling) values (1, 'T'); "
            "insert into sch_det (name, filepath, playtime, endtime, Monday, Tuesday, Wednesday, "
            "Thursday, Friday, Saturday, Sunday, dumpplay, playmodel, scheduling, weather, voice) "
            "values ('一', 'bells/short.wav', '08:00:00', '08:00:20', -1,-1,-1,-1,-1,-1,-1, 0, "
            "'单曲播放', 'T', '全天侯', 80), ('二', 'bells/short.wav', '08:30:00', '08:30:20', "
            "-1,-1,-1,-1,-1,-1,-1, 0, '单曲播放', 'T', '全天侯', 80)"));
    }
};

TEST_P(BellStepTest, ASmallStepAtABellsSecondLosesNoBell) {
    const SmallStep c = GetParam();
    start();
    // Runs to the given moment late in the bell's second, then jumps; for {800, 300} the clock
    // goes from 08:00:00.800 straight to 08:00:01.100.
    runUntil(at(QStringLiteral("08:00:00")).addMSecs(c.atMs));
    clock.jump(c.stepMs);
    runUntil(at(QStringLiteral("08:31:00")));
    QStringList rows;
    for (const QJsonObject& e : events("bell.start"))
        rows << e.value(QStringLiteral("row")).toVariant().toString();
    // Both bells start, in order, exactly once.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

INSTANTIATE_TEST_SUITE_P(LateInTheSecond, BellStepTest,
                         ::testing::Values(SmallStep{800, 300}, SmallStep{600, 450}));

// A plan reads while the editor holds a changed file: the plan's text is shown untitled (保存
// then asks for a name and, cancelled, writes nothing), the changed text is kept aside, and
// once the plan is over the file and its change are back, so 保存 writes the change into it.
TEST_F(BroadcastRehearsal, APlanNeverLeavesTheEditorPointingAtTheUsersFile) {
    // Two readings 20 s apart, so the plan is still running at 08:00:03, when the script clicks
    // save.
    addPlan(
        {.id = 1, .start = "08:00:00", .end = "08:05:00", .times = 2, .pause = 20, .textId = 2});
    const QString file = dir.filePath(QStringLiteral("gbk.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The user's file is in GBK with CRLF line ends, written before the rehearsal opens it at
        // 07:30.
        f.write(*common::utf8ToGbk("原来的文稿\r\n第二行\r\n"));
    }
    const auto events = rehearse(
        QStringLiteral("2026-12-14 07:00:00"), QStringLiteral("2026-12-14 08:30:00"),
        {QStringLiteral("--file"), file, QStringLiteral("--do"), QStringLiteral("07:30:00 SB_open"),
         QStringLiteral("--set"), QStringLiteral("07:40:00 Memo1=改过的文稿"),
         QStringLiteral("--do"), QStringLiteral("08:00:03 SB_save"), QStringLiteral("--do"),
         QStringLiteral("08:10:00 SB_save")},
        {QStringLiteral("plan."), QStringLiteral("editor.")});
    QStringList seen;
    // Events with no "file" give an empty name, which is why plan lines end in a space.
    for (const auto& e : events)
        seen << e.value(QStringLiteral("t")).toString().mid(11, 8) + QLatin1Char(' ') +
                    e.value(QStringLiteral("ev")).toString() + QLatin1Char(' ') +
                    QFileInfo(e.value(QStringLiteral("file")).toString()).fileName();
    const QString all = seen.join(QLatin1Char('\n'));
    ASSERT_EQ(seen.size(), 7) << all.toStdString();
    EXPECT_EQ(seen[0], QStringLiteral("07:30:00 editor.open gbk.txt")) << all.toStdString();
    // At the plan's start, the edited text is set aside under a name stamped with that second,
    // 080001.
    EXPECT_TRUE(
        seen[1].startsWith(QStringLiteral("08:00:01 editor.aside 未保存的文章-20261214-080001")))
        << all.toStdString();
    EXPECT_EQ(seen[2], QStringLiteral("08:00:01 plan.start "));
    // 08:00:03: the plan's text has no file name, the save dialog was cancelled: nothing written.
    EXPECT_TRUE(seen[3].endsWith(QStringLiteral("plan.start "))) << all.toStdString();
    EXPECT_TRUE(seen[4].endsWith(QStringLiteral("plan.complete "))) << all.toStdString();
    // After the plan completes, the editor is back on the user's file.
    EXPECT_TRUE(seen[5].endsWith(QStringLiteral("editor.back gbk.txt"))) << all.toStdString();
    EXPECT_EQ(seen[6], QStringLiteral("08:10:00 editor.save gbk.txt"));

    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The save at 08:10 writes the edit in GBK over the whole file, without the old lines.
    EXPECT_EQ(saved.readAll(), *common::utf8ToGbk("改过的文稿"));
    // The copy set aside goes under unsaved/ and is read back as UTF-8.
    QFile aside(dir.filePath(QStringLiteral("unsaved/未保存的文章-20261214-080001.txt")));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(aside.readAll()), QStringLiteral("改过的文稿"));
}
