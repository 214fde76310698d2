// Rehearsals of an unattended day over a hand-made database: bells, plans and background music
// next to each other, around midnight, across clock steps and suspends.
#include "platform/store/database.h"
#include "sim/options.h"
#include "sim/rehearsal.h"
#include "speaker/core/dm.h"
#include "tests/platform/audio/fixtures.h"
#include "tests/support/tablerows.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Goes through QVariant, so numbers and booleans also come back as text. A key the event lacks
// gives an empty string.
QString field(const QJsonObject& e, const char* name) {
    return e.value(QString::fromLatin1(name)).toVariant().toString();
}

using Entry = testsupport::EntryRow;
using Plan = testsupport::PlanRow;

// Fixture that rehearses the program over a copy of draft.dat in a temporary folder. Each test
// adds its own entries and plans through sql(), then reads the emitted events as JSON objects.
class Fidelity : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                                dir.filePath(QStringLiteral("draft.dat"))));
        // Emptying these tables first means only the rows a test adds take part. Timetable 1 is
        // the one add(Entry) fills.
        sql(
            QStringLiteral("delete from draft; delete from holiday; delete from textfile; "
                           "delete from sch_det; delete from scheduling; "
                           "insert into scheduling (id, scheduling) values (1, 'T'); "
                           "insert into textfile (ID, title, content) values (1, 't', '通知。')"));
        // About 30 s of speech.
        QString longText;
        for (int i = 0; i < 6; ++i)
            longText += QStringLiteral("各位顾客，欢迎光临本店，今天的营业时间到晚上九点。");
        // Text 3 has NULL content. The warning test points a plan at it (the last value of its
        // Plan is 3) to get the empty-text message.
        sql(QStringLiteral("insert into textfile (ID, title, content) values (2, 'l', '%1'); "
                           "insert into textfile (ID, title, content) values (3, 'e', NULL)")
                .arg(longText));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bells")));
        ASSERT_TRUE(audiotest::writeTone(dir.filePath(QStringLiteral("bells/tone.wav")),
                                         {20, 8000, 1, 440.0, 0.5, 0}));
        ASSERT_TRUE(audiotest::writeTone(dir.filePath(QStringLiteral("bells/short.wav")),
                                         {5, 8000, 1, 660.0, 0.5, 0}));
    }

    // Opens a new connection for each call, with the password derived from this path's connection
    // string. `text` may hold several statements separated by semicolons, and any failure fails
    // the test with the database's error text.
    void sql(const QString& text) {
        const QString path = dir.filePath(QStringLiteral("draft.dat"));
        platform::Database db;
        ASSERT_TRUE(db.open(path, core::DM::databasePassword(core::DM::connectionString(path))));
        ASSERT_TRUE(db.exec(text)) << db.errorText().toStdString();
    }
    // An entry of timetable T on every weekday, volume 80.
    void add(const Entry& e) { sql(testsupport::entrySql(e)); }
    // A plan on every weekday reading text 1.
    void add(const Plan& p) { sql(testsupport::planSql(p)); }
    // The staged background tracks in the program folder's mp3files.
    void copyTracks() {
        // Only files matching *.mp3 are copied. Subfolders of mp3files are not.
        const QDir from(QStringLiteral(SPEAKER_PROGRAM_DIR "/mp3files"));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mp3files")));
        for (const QString& name : from.entryList({QStringLiteral("*.mp3")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(from.filePath(name), dir.filePath("mp3files/" + name)));
    }

    // Rehearses from `from` to `to` ("YYYY-MM-DD hh:nn:ss") with further options.
    std::vector<QJsonObject> run(const QString& from, const QString& to,
                                 const QStringList& more = {}) {
        // Builds the same command line the rehearsal tool takes, with --folder, --from and --to
        // first and `more` after them.
        QString error;
        const auto options = sim::parseOptions(
            QStringList{QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"), from,
                        QStringLiteral("--to"), to} +
                more,
            &error);
        EXPECT_TRUE(options) << error.toStdString();
        std::vector<QJsonObject> events;
        // If parsing fails, the error has already been reported and an empty event list is
        // returned. Otherwise rehearse must return 0, and the events are kept in the order they
        // were emitted.
        if (options) {
            EXPECT_EQ(sim::rehearse(*options, [&](const QJsonObject& e) { events.push_back(e); }),
                      0);
        }
        return events;
    }

    // "ev hh:mm:ss detail" of the events named in `names`; the detail is the row or id and
    // the reason where there is one.
    static QStringList lines(const std::vector<QJsonObject>& events, const QStringList& names) {
        QStringList out;
        for (const QJsonObject& e : events) {
            const QString ev = field(e, "ev");
            if (!names.contains(ev)) continue;
            // "t" begins "yyyy-MM-dd hh:mm:ss", so mid(11, 8) is the clock time. For example, a
            // bell.stop with row 1 and reason "window" becomes "bell.stop 08:15:00 1 window".
            QString line = ev + QLatin1Char(' ') + field(e, "t").mid(11, 8);
            // The optional fields are appended in this fixed order, whatever order the event's
            // keys have.
            for (const char* f : {"row", "id", "reason", "seconds", "date", "modal"})
                if (e.contains(QString::fromLatin1(f))) line += QLatin1Char(' ') + field(e, f);
            out << line;
        }
        return out;
    }

    // A fresh folder for each test, used as the program folder.
    QTemporaryDir dir;
};

// bgm.stop is included, so a test whose expectation lists none also proves that the background
// music was not stopped.
const QStringList kBellsAndPlans{QStringLiteral("bell.start"), QStringLiteral("bell.stop"),
                                 QStringLiteral("plan.start"), QStringLiteral("bgm.stop")};

// ---------------------------------------------------------------- plans next to bells

TEST_F(Fidelity, APlanWithoutMusicLeavesTheTimetableMusicPlaying) {
    // A looping entry from 08:00 to 08:15. It starts at 08:00:01, the first tick after its start
    // time, and the plan at 08:05 starts without stopping it.
    add(Entry{QStringLiteral("音乐"), QStringLiteral("bells/tone.wav"), QStringLiteral("08:00:00"),
              QStringLiteral("08:15:00"), true});
    add(Plan{1, QStringLiteral("08:05:00"), QStringLiteral("08:06:00")});
    const auto events =
        run(QStringLiteral("2026-12-14 07:59:50"), QStringLiteral("2026-12-14 08:15:10"));
    EXPECT_EQ(lines(events, kBellsAndPlans),
              (QStringList{QStringLiteral("bell.start 08:00:01 1"),
                           QStringLiteral("plan.start 08:05:01 1"),
                           QStringLiteral("bell.stop 08:15:00 1 window")}));
}

// The plan, with both flags true, lies wholly before the run. The run begins at 08:03, inside the
// entry's window, so the bell starts on the first tick and nothing stops it early.
TEST_F(Fidelity, APassedPlanThatStopsItsMusicDoesNotStopABellStartedLate) {
    add(Entry{QStringLiteral("音乐"), QStringLiteral("bells/tone.wav"), QStringLiteral("08:00:00"),
              QStringLiteral("08:15:00"), true});
    add(Plan{1, QStringLiteral("07:00:00"), QStringLiteral("07:10:00"), true, true});
    const auto events =
        run(QStringLiteral("2026-12-14 08:03:00"), QStringLiteral("2026-12-14 08:15:10"));
    EXPECT_EQ(lines(events, kBellsAndPlans),
              (QStringList{QStringLiteral("bell.start 08:03:00 1"),
                           QStringLiteral("bell.stop 08:15:00 1 window")}));
}

TEST_F(Fidelity, BackgroundMusicThatReplacedALoopOutlivesTheLoopsEnd) {
    copyTracks();
    add(Entry{QStringLiteral("循环"), QStringLiteral("bells/tone.wav"), QStringLiteral("08:00:00"),
              QStringLiteral("08:02:00"), true});
    // bj_play at 08:00:30 takes over from the loop. The bell stops with reason "replaced", and no
    // second stop follows at the loop's end at 08:02.
    const auto events =
        run(QStringLiteral("2026-12-14 07:59:50"), QStringLiteral("2026-12-14 08:02:30"),
            {QStringLiteral("--do"), QStringLiteral("08:00:30 bj_play")});
    EXPECT_EQ(lines(events, kBellsAndPlans),
              (QStringList{QStringLiteral("bell.start 08:00:01 1"),
                           QStringLiteral("bell.stop 08:00:30 1 replaced")}));
}

// ---------------------------------------------------------------- paused bells at midnight

TEST_F(Fidelity, PausedListPlayEndsAtItsEndAndStaysEndedAfterMidnight) {
    // A folder holding one copy of short.wav, which the entry names as its source.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("bells/short.wav")),
                            dir.filePath(QStringLiteral("folder/a.wav"))));
    add(Entry{QStringLiteral("目录"), QStringLiteral("目录folder"), QStringLiteral("23:00:00"),
              QStringLiteral("23:30:00"), true, QStringLiteral("顺序播放")});
    // The clicks at 23:10 and 23:10:01 leave the list play paused, as the test's name says.
    const auto events =
        run(QStringLiteral("2026-12-14 22:59:50"), QStringLiteral("2026-12-15 00:01:00"),
            {QStringLiteral("--do"), QStringLiteral("23:10:00 ToolButton2"), QStringLiteral("--do"),
             QStringLiteral("23:10:01 ToolButton5")});
    QString lastNext;
    for (const QJsonObject& e : events)
        if (field(e, "ev") == QLatin1String("list.next")) lastNext = field(e, "t");
    // The times are fixed-width text, so comparing strings orders them by time. The last list.next
    // must lie in the final ten seconds: "…23:30:00.000" passes, while "…23:30:00.500" compares
    // greater and fails.
    EXPECT_GE(lastNext, QStringLiteral("2026-12-14 23:29:50"));
    EXPECT_LE(lastNext, QStringLiteral("2026-12-14 23:30:00.000"));
}

TEST_F(Fidelity, APausedLoopEndingAtTheLastSecondEndsAtMidnight) {
    // The window ends at 23:59:59, the last second of the day. The stop is expected at 00:00:00
    // with reason loop-end.
    add(Entry{QStringLiteral("循环"), QStringLiteral("bells/tone.wav"), QStringLiteral("23:50:00"),
              QStringLiteral("23:59:59"), true});
    const auto events =
        run(QStringLiteral("2026-12-14 23:49:50"), QStringLiteral("2026-12-15 00:02:00"),
            {QStringLiteral("--do"), QStringLiteral("23:55:00 ToolButton2"), QStringLiteral("--do"),
             QStringLiteral("23:55:01 ToolButton5")});
    EXPECT_EQ(lines(events, kBellsAndPlans),
              (QStringList{QStringLiteral("bell.start 23:50:01 1"),
                           QStringLiteral("bell.stop 00:00:00 1 loop-end")}));
    int playsAfterMidnight = 0;
    for (const QJsonObject& e : events)
        if (field(e, "ev") == QLatin1String("channel.play") &&
            field(e, "t") >= QLatin1String("2026-12-15"))
            ++playsAfterMidnight;
    EXPECT_EQ(playsAfterMidnight, 0);
}

// ---------------------------------------------------------------- midnight

TEST_F(Fidelity, AReadingThatOutlastsTheDayStopsAtItsEndAndTheNewDaysFirstPlanIsRead) {
    // Plan 1 reads text 2, about 30 s long, starting at 23:59:31. Midnight cuts it short with
    // reason "window" just after the datechange. Plan 2 then reads the short text 1 from 00:00:06
    // and completes a second later with reason "readings".
    add(Plan{1, QStringLiteral("23:59:30"), QStringLiteral("23:59:59"), false, false, 1, 2});
    add(Plan{2, QStringLiteral("00:00:05"), QStringLiteral("00:00:30")});
    const auto events =
        run(QStringLiteral("2026-12-14 23:59:20"), QStringLiteral("2026-12-15 00:00:20"));
    EXPECT_EQ(lines(events, {QStringLiteral("plan.start"), QStringLiteral("plan.complete"),
                             QStringLiteral("datechange")}),
              (QStringList{QStringLiteral("plan.start 23:59:31 1"),
                           QStringLiteral("datechange 00:00:00 2026-12-15"),
                           QStringLiteral("plan.complete 00:00:00 1 window"),
                           QStringLiteral("plan.start 00:00:06 2"),
                           QStringLiteral("plan.complete 00:00:07 2 readings")}));
}

// The datechange comes first. The plan at 00:00:10 and the bell at 00:00:20 each start one tick
// after their time.
TEST_F(Fidelity, TheFirstMinuteOfADayRunsOnThatDaysLists) {
    // Both passed when the program starts the day before, so yesterday's lists mark them.
    add(Entry{QStringLiteral("早"), QStringLiteral("bells/short.wav"), QStringLiteral("00:00:20"),
              QStringLiteral("00:00:30")});
    add(Plan{1, QStringLiteral("00:00:10"), QStringLiteral("00:00:30")});
    const auto events =
        run(QStringLiteral("2026-12-14 23:58:35"), QStringLiteral("2026-12-15 00:00:40"));
    EXPECT_EQ(lines(events, {QStringLiteral("bell.start"), QStringLiteral("plan.start"),
                             QStringLiteral("datechange")}),
              (QStringList{QStringLiteral("datechange 00:00:00 2026-12-15"),
                           QStringLiteral("plan.start 00:00:11 1"),
                           QStringLiteral("bell.start 00:00:21 1")}));
}

// ---------------------------------------------------------------- nobody at the keyboard

TEST_F(Fidelity, TheMidnightRebuildsWarningWaitsForNobody) {
    // A plan reading the empty text 3, plus a bell just after midnight on the next day.
    add(Plan{1, QStringLiteral("10:00:00"), QStringLiteral("10:01:00"), false, false, 1, 3});
    add(Entry{QStringLiteral("早"), QStringLiteral("bells/short.wav"), QStringLiteral("00:00:20"),
              QStringLiteral("00:00:30")});
    const auto events =
        run(QStringLiteral("2026-12-14 23:59:50"), QStringLiteral("2026-12-15 00:00:25"));
    const QString warning =
        QStringLiteral("您的播音计划引用了一条空的文稿，到时不能播音，请返回修改！");
    QStringList seen;
    for (const QJsonObject& e : events) {
        const QString ev = field(e, "ev");
        // Each warning must be the empty-text one, shown non-modal and answered "none", so the
        // rehearsal never waits for a reply.
        if (ev == QLatin1String("message")) {
            EXPECT_EQ(field(e, "text"), warning);
            EXPECT_EQ(e.value(QStringLiteral("modal")), QJsonValue(false));
            EXPECT_EQ(field(e, "answer"), QStringLiteral("none"));
        }
        if (ev == QLatin1String("message") || ev == QLatin1String("datechange") ||
            ev == QLatin1String("bell.start"))
            seen << ev + QLatin1Char(' ') + field(e, "t").mid(11, 8);
    }
    // At start-up and at the rebuild; the bells of the new day ring meanwhile.
    EXPECT_EQ(
        seen,
        (QStringList{QStringLiteral("message 23:59:50"), QStringLiteral("datechange 00:00:00"),
                     QStringLiteral("message 00:00:00"), QStringLiteral("bell.start 00:00:21")}));
}

// ---------------------------------------------------------------- clock steps and suspend

struct StepCase {
    const char* name;
    const char* from;
    const char* to;
    std::vector<const char*> options;
    std::vector<const char*> expected;
};

// Lets googletest print only the case name when a parameter is shown.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockSteps : public Fidelity, public ::testing::WithParamInterface<StepCase> {};

// One timetable entry (08:00-08:10, a looping file), one plan (09:00-09:05) and the 09:00
// announcement; each case steps or suspends the clock once.
TEST_P(ClockSteps, EachEntryStartsOnceAtTheFirstTickItsRulesAllow) {
    add(Entry{QStringLiteral("音乐"), QStringLiteral("bells/tone.wav"), QStringLiteral("08:00:00"),
              QStringLiteral("08:10:00"), true});
    add(Plan{1, QStringLiteral("09:00:00"), QStringLiteral("09:05:00")});
    // Marks the 09:00:00 row of telltime with isplay -1, the setting under which
    // BackAfterThePlanAndTheAnnouncement expects its announce event.
    sql(QStringLiteral("update telltime set isplay=-1 where stime='09:00:00'"));
    const StepCase& c = GetParam();
    QStringList options;
    for (const char* o : c.options) options << QString::fromUtf8(o);
    const auto events = run(QString::fromLatin1(c.from), QString::fromLatin1(c.to), options);
    QStringList expected;
    for (const char* e : c.expected) expected << QString::fromUtf8(e);
    EXPECT_EQ(lines(events, {QStringLiteral("bell.start"), QStringLiteral("bell.stop"),
                             QStringLiteral("plan.start"), QStringLiteral("announce"),
                             QStringLiteral("clock.jump"), QStringLiteral("clock.resume")}),
              expected);
}

// In each case the clock is stepped or suspended once, and a start that was passed over never
// fires late. Jumping 60 s at 07:59:30 lands at 08:00:30, inside the window, so the bell starts
// there. Jumping 900 s lands at 08:14:30, past 08:10, so nothing starts. Going back 600 s from
// 08:05 to 07:55 does not ring the bell again when 08:00 passes a second time.
INSTANTIATE_TEST_SUITE_P(
    OneTimetableOnePlan, ClockSteps,
    ::testing::Values(
        StepCase{
            "ForwardOverTheStartIntoTheWindow",
            "2026-12-14 07:59:00",
            "2026-12-14 08:10:10",
            {"--jump", "07:59:30 60"},
            {"clock.jump 08:00:30 60", "bell.start 08:00:30 1", "bell.stop 08:10:00 1 window"}},
        StepCase{"ForwardOverTheWholeWindow",
                 "2026-12-14 07:59:00",
                 "2026-12-14 08:15:00",
                 {"--jump", "07:59:30 900"},
                 {"clock.jump 08:14:30 900"}},
        StepCase{
            "BackAfterTheBellStarted",
            "2026-12-14 07:59:50",
            "2026-12-14 08:10:10",
            {"--jump", "08:05:00 -600"},
            {"bell.start 08:00:01 1", "clock.jump 07:55:00 -600", "bell.stop 08:10:00 1 window"}},
        StepCase{
            "BackBeforeTheStartJustAfterIt",
            "2026-12-14 07:59:50",
            "2026-12-14 08:10:10",
            {"--jump", "08:00:02 -3"},
            {"bell.start 08:00:01 1", "clock.jump 07:59:59 -3", "bell.stop 08:10:00 1 window"}},
        StepCase{
            "ResumeInsideTheWindow",
            "2026-12-14 07:59:00",
            "2026-12-14 08:10:10",
            {"--suspend", "07:59:30 60"},
            {"clock.resume 08:00:30 60", "bell.start 08:00:30 1", "bell.stop 08:10:00 1 window"}},
        StepCase{"ResumeAfterTheWholeWindow",
                 "2026-12-14 07:59:00",
                 "2026-12-14 08:15:00",
                 {"--suspend", "07:59:30 900"},
                 {"clock.resume 08:14:30 900"}},
        StepCase{
            "SuspendWhileTheBellPlays",
            "2026-12-14 07:59:50",
            "2026-12-14 08:10:10",
            {"--suspend", "08:05:00 120"},
            {"bell.start 08:00:01 1", "clock.resume 08:07:00 120", "bell.stop 08:10:00 1 window"}},
        StepCase{"ForwardIntoThePlansWindow",
                 "2026-12-14 08:59:00",
                 "2026-12-14 09:00:40",
                 {"--jump", "08:59:30 60"},
                 {"clock.jump 09:00:30 60", "plan.start 09:00:30 1"}},
        StepCase{"ForwardOverThePlansWindow",
                 "2026-12-14 08:59:00",
                 "2026-12-14 09:10:00",
                 {"--jump", "08:59:30 600"},
                 {"clock.jump 09:09:30 600"}},
        StepCase{"BackAfterThePlanAndTheAnnouncement",
                 "2026-12-14 08:59:50",
                 "2026-12-14 09:01:00",
                 {"--jump", "09:00:20 -30"},
                 {"plan.start 09:00:01 1", "announce 09:00:01", "clock.jump 08:59:50 -30"}},
        StepCase{"ResumeIntoThePlansWindow",
                 "2026-12-14 08:59:00",
                 "2026-12-14 09:00:40",
                 {"--suspend", "08:59:30 60"},
                 {"clock.resume 09:00:30 60", "plan.start 09:00:30 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---------------------------------------------------------------- the same on the real clock

// A few seconds of a day run twice: on the real clock (--real, from now) and on the virtual
// clock over the same wall times. From the scenario's start on (the real program's start-up
// takes its time before it), both give the same events in the same order, at times within
// 200 ms. The times of a scenario are seconds after its start. Actions of one second run one
// after the other, so an action that opens a window or a box (a few hundred milliseconds under
// the sanitizers on a busy machine) is the last of its second.
class RealAndVirtual : public Fidelity {
protected:
    // Seconds between now and the scenario's start. The virtual run also begins this far before
    // the start.
    static constexpr int kLeadSeconds = 10;
    // An action at `second` seconds after the start. `what` is the object or setting handed to the
    // option.
    struct Step {
        int second;
        const char* option;  // --do or --set
        QString what;
    };

    void SetUp() override {
        Fidelity::SetUp();
        // Far enough ahead for the real program's start-up (slow under the sanitizers or on a
        // busy machine).
        const QDateTime now = QDateTime::currentDateTime();
        // Rounds now up to a whole second, then adds the lead. For example, 12:00:00.300 becomes
        // 12:00:01.000, and then 12:00:11.000.
        start = now.addMSecs(1000 - now.time().msec()).addSecs(kLeadSeconds);
        // The whole scenario must fit within today, so any start less than a minute before
        // midnight is skipped.
        if (start.addSecs(60).date() != start.date())
            GTEST_SKIP() << "too close to midnight for a scenario of today";
    }

    // The default form matches the times that entries take and that lines() prints.
    QString at(int second, const char* form = "hh:mm:ss") const {
        return start.addSecs(second).toString(QString::fromLatin1(form));
    }

    // Runs both ways until `seconds` after the start; the events of each from the start on.
    // `files` answer the file dialogs, in order.
    void runBoth(int seconds, const std::vector<Step>& steps, const QStringList& files = {}) {
        QStringList script;
        // Each step becomes its option followed by "date time what". The files follow as --file
        // pairs, in the order the dialogs will ask.
        for (const Step& s : steps)
            script << QString::fromLatin1(s.option)
                   << at(s.second, "yyyy-MM-dd hh:mm:ss ") + s.what;
        for (const QString& file : files) script << QStringLiteral("--file") << file;
        const QString to = at(seconds, "yyyy-MM-dd hh:mm:ss");
        const QString from =
            start.addSecs(-kLeadSeconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // The real run changes the folder as the virtual one will find it: run each on a copy.
        const QString realFolder = copyOfFolder(QStringLiteral("real"));
        const auto realAll = runIn(
            realFolder, QStringList{QStringLiteral("--real"), QStringLiteral("--to"), to} + script);
        ASSERT_FALSE(realAll.empty());
        // If the program's first event is not before the start, start-up ran into the scenario and
        // the comparison would mean nothing.
        ASSERT_LT(timeOf(realAll.front()), start) << "the program started after the scenario";
        real = fromStart(realAll);
        const QString virtualFolder = copyOfFolder(QStringLiteral("virtual"));
        virtuals = fromStart(runIn(
            virtualFolder,
            QStringList{QStringLiteral("--from"), from, QStringLiteral("--to"), to} + script));
        // Both runs must give the same event names in the same order before their times are
        // compared pairwise.
        ASSERT_EQ(names(real), names(virtuals));
        for (size_t i = 0; i < real.size(); ++i) {
            const qint64 apart = timeOf(real[i]).msecsTo(timeOf(virtuals[i]));
            EXPECT_LE(std::abs(apart), 200) << field(real[i], "ev").toStdString() << " at "
                                            << field(real[i], "t").toStdString();
        }
    }

    std::vector<QJsonObject> real, virtuals;
    QDateTime start;

private:
    // Copies only the folder's top-level files and bells/, so mp3files and other subfolders are
    // left out.
    QString copyOfFolder(const QString& name) {
        const QString to = copies.filePath(name);
        EXPECT_TRUE(QDir().mkpath(to));
        for (const QString& sub : {QString(), QStringLiteral("bells")}) {
            // An empty `sub` stands for the top of the copy, which mkpath gets as ".".
            QDir(to).mkpath(sub.isEmpty() ? QStringLiteral(".") : sub);
            const QDir from(sub.isEmpty() ? dir.path() : dir.filePath(sub));
            for (const QString& file : from.entryList(QDir::Files))
                QFile::copy(from.filePath(file),
                            QDir(to).filePath(sub.isEmpty() ? file : sub + "/" + file));
        }
        return to;
    }
    static std::vector<QJsonObject> runIn(const QString& folder, const QStringList& options) {
        QString error;
        const auto parsed =
            sim::parseOptions(QStringList{QStringLiteral("--folder"), folder} + options, &error);
        EXPECT_TRUE(parsed) << error.toStdString();
        std::vector<QJsonObject> events;
        if (parsed) {
            EXPECT_EQ(sim::rehearse(*parsed, [&](const QJsonObject& e) { events.push_back(e); }),
                      0);
        }
        return events;
    }
    static QDateTime timeOf(const QJsonObject& e) {
        // Times are read with milliseconds, as the 200 ms comparison needs.
        return QDateTime::fromString(field(e, "t"), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    }
    std::vector<QJsonObject> fromStart(const std::vector<QJsonObject>& events) const {
        std::vector<QJsonObject> out;
        for (const QJsonObject& e : events)
            if (timeOf(e) >= start) out.push_back(e);
        return out;
    }
    static QStringList names(const std::vector<QJsonObject>& events) {
        QStringList out;
        for (const QJsonObject& e : events) out << field(e, "ev");
        return out;
    }

    // A folder apart from `dir`, so the copies do not show up among the files copied from it.
    QTemporaryDir copies;
};

TEST_F(RealAndVirtual, BellsPausedAndResumedBeforeAnEntry) {
    // The entry runs from 4 to 8 s after the start. With the pause and the two clicks before it,
    // the bell is still expected at 5 s, one tick after its start.
    add(Entry{QStringLiteral("叮"), QStringLiteral("bells/short.wav"), at(4), at(8)});
    runBoth(10,
            {{1, "--do", "ToolButton2"}, {2, "--do", "ToolButton5"}, {3, "--do", "ToolButton5"}});
    EXPECT_EQ(lines(virtuals, kBellsAndPlans),
              (QStringList{"bell.start " + at(5) + " 1", "bell.stop " + at(8) + " 1 window"}));
}

TEST_F(RealAndVirtual, TodaysHolidayRemovedBeforeAnEntry) {
    add(Entry{QStringLiteral("叮"), QStringLiteral("bells/short.wav"), at(4), at(8)});
    sql(QStringLiteral(
            "insert into holiday (\"date\", txt, mp3, remark) values ('%1', 0, -1, '假日')")
            .arg(at(0, "yyyy-MM-dd")));
    // Both steps share second 1 and run in order: the holiday row is selected, then deleted, so
    // today's entry rings.
    runBoth(10, {{1, "--set", "Grid3=0"}, {1, "--do", "SB_del"}});
    EXPECT_EQ(lines(virtuals, kBellsAndPlans),
              (QStringList{"bell.start " + at(5) + " 1", "bell.stop " + at(8) + " 1 window"}));
}

TEST_F(RealAndVirtual, TheTimetableShiftedEarlierOntoTheNextSeconds) {
    // The entry lies one minute ahead. The shift dialog's choices are expected to move it one
    // minute earlier, onto 4 to 8 s, which the expectation checks.
    add(Entry{QStringLiteral("叮"), QStringLiteral("bells/short.wav"), at(64), at(68)});
    runBoth(10, {{1, "--do", "N_shifttimes"},
                 {2, "--set", "fchangtime.Comb1=0"},
                 {2, "--set", "fchangtime.SpinEdit1=1"},
                 {3, "--do", "fchangtime.Button1"}});
    EXPECT_EQ(lines(virtuals, kBellsAndPlans),
              (QStringList{"bell.start " + at(5) + " 1", "bell.stop " + at(8) + " 1 window"}));
}

// Through the bell grid's 增加铃声 and the entry editor, on every weekday (the scenario runs
// today, whatever day that is); the editor stays open until after the entry's start, so the
// entry must reach today's grid when it is stored.
TEST_F(RealAndVirtual, AnEntryAddedAFewSecondsAhead) {
    // Starts at 6 s and ends at 10 s. The editor stays open until 11 s, after the bell has
    // started.
    std::vector<Step> steps{{1, "--do", "N_addentry"},
                            {2, "--set", "fschplaymp3.edit1=叮"},
                            {2, "--set", "fschplaymp3.TimeEdit1=" + at(6)},
                            {2, "--set", "fschplaymp3.TimeEdit2=" + at(10)},
                            {3, "--do", "fschplaymp3.btn_open"}};
    for (int day = 1; day <= 7; ++day)
        steps.push_back({4, "--set", QStringLiteral("fschplaymp3.CheckBox%1=1").arg(day)});
    steps.push_back({5, "--do", "fschplaymp3.Btn_add"});
    steps.push_back({11, "--do", "fschplaymp3.Btn_close"});
    // The one file answers the dialog opened by btn_open.
    runBoth(12, steps, {QStringLiteral("bells/short.wav")});
    EXPECT_EQ(lines(virtuals, kBellsAndPlans),
              (QStringList{"bell.start " + at(7) + " 1", "bell.stop " + at(10) + " 1 window"}));
}

TEST_F(RealAndVirtual, AnAnnouncementSwitchedOnForTheNextSeconds) {
    // Switches every announcement off and moves the first row to 4 s after the start. The editor
    // then switches that row back on through column 3 of its grid.
    sql(QStringLiteral("update telltime set isplay=0; update telltime set stime='%1' where "
                       "id=(select min(id) from telltime)")
            .arg(at(4)));
    runBoth(8, {{1, "--do", "N64"},
                {2, "--set", "Fmodifytelltime.DBGrid1=0,3=on"},
                {3, "--do", "Fmodifytelltime.BtnSave"}});
    // The chime comes first, then the announcement.
    QStringList announced;
    // Keeps only the events whose names begin with "chime". Exactly one is expected, at 4 s.
    for (const QJsonObject& e : virtuals)
        if (field(e, "ev").startsWith(QLatin1String("chime")))
            announced << field(e, "t").mid(11, 8);
    EXPECT_EQ(announced, QStringList{at(4)});
}
