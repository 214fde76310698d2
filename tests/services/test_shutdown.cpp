// The planned task and the daily shutdown checks on the virtual clock, with the recording
// power control: nothing here can power off the machine.
#include "platform/clock/virtualclock.h"
#include "platform/prompter/prompter.h"
#include "platform/system/power.h"
#include "platform/trace/trace.h"
#include "speaker/core/preferences.h"
#include "speaker/core/services.h"
#include "speaker/services/shutdown.h"
#include "tests/support/services.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The virtual clock starts at noon on this day, so tests needing earlier times move to
// kDay.addDays(1).
const QDate kDay(2026, 12, 14);

class ShutdownTest : public ::testing::Test {
protected:
    // Power and quit are swapped for recorders after wiring, so a shutdown shows up only as
    // power.requests and quits counts.
    ShutdownTest() : clock(QDateTime(kDay, QTime(12, 0))) {
        testsupport::wireServices(services, dir.path(), clock, prompter, trace);
        services.power = &power;
        services.quit = [this] { ++quits; };
        services::ShutdownControl::Hooks hooks;
        // Stopping clears busy, so the task stops a reading once and then again only after a test
        // sets busy.
        hooks.stopReading = [this] {
            ++stops;
            busy = false;
        };
        hooks.readingBusy = [this] { return busy; };
        // Only the text is kept, so tests can look at the last status line shown.
        hooks.status = [this](int, const QString& text) { status << text; };
        control = std::make_unique<services::ShutdownControl>(services, std::move(hooks));
    }
    // Ticks every 200 ms from `from` to `to` (inclusive), as the clock tick does.
    void tickFromTo(const QTime& from, const QTime& to, const QDate& day = kDay) {
        // runUntil first moves the clock to from. Ticks then fall every 200 ms, so 14:30:00 to
        // 14:30:01 gives six ticks. The loop also ends early once control reports ended().
        clock.runUntil(QDateTime(day, from));
        while (clock.now() <= QDateTime(day, to) && !control->ended()) {
            control->tick();
            clock.advance(200);
        }
    }
    QString timeOf(const QJsonObject& ev) const {
        // Characters 11 to 18 of the timestamp text are the time, so 2026-12-14T14:30:00 yields
        // 14:30:00.
        return ev.value(QStringLiteral("t")).toString().mid(11, 8);
    }

    QTemporaryDir dir;
    platform::VirtualClock clock;
    platform::Trace trace{clock};
    platform::ScriptedPrompter prompter;
    platform::RecordingPowerControl power;
    core::Services services;
    std::unique_ptr<services::ShutdownControl> control;
    int quits = 0;
    int stops = 0;
    bool busy = false;
    QStringList status;
};

TEST_F(ShutdownTest, StopTaskStopsReadingFromItsTimeUntilMidnightOnly) {
    // With schkind 1 the test expects readings to be stopped, with no power request or quit.
    control->schflag = true;
    control->schtime = QStringLiteral("14:30");
    control->schkind = 1;
    busy = true;
    // Ten seconds before the task time nothing is stopped, even though reading is busy.
    tickFromTo(QTime(14, 29, 50), QTime(14, 29, 59));
    EXPECT_EQ(stops, 0);
    tickFromTo(QTime(14, 30, 0), QTime(14, 30, 1));
    EXPECT_EQ(stops, 1);
    busy = true;  // a reading started later is stopped at the next tick
    tickFromTo(QTime(15, 0, 0), QTime(15, 0, 0));
    EXPECT_EQ(stops, 2);
    busy = true;  // after midnight the task waits for its time again
    tickFromTo(QTime(0, 0, 10), QTime(0, 0, 11), kDay.addDays(1));
    EXPECT_EQ(stops, 2);
    control->schflag = false;  // 取消
    // Once the task is unticked, a reading still busy at 15:00 on the next day is left alone.
    tickFromTo(QTime(15, 0, 0), QTime(15, 0, 1), kDay.addDays(1));
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(power.requests, 0);
    EXPECT_EQ(quits, 0);
    // One trace event per stop, stamped with the tick time at which it happened.
    const auto events = trace.events(QStringLiteral("task.stop"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(timeOf(events[0]), QStringLiteral("14:30:00"));
    EXPECT_EQ(timeOf(events[1]), QStringLiteral("15:00:00"));
}

TEST_F(ShutdownTest, ShutdownTaskWarnsInItsLastFiveMinutesAndPowersOff) {
    control->schflag = true;
    control->schtime = QStringLiteral("16:00");
    control->schkind = 2;
    // Ticks start at 15:54:00, before the five-minute window, so the warning first appears at
    // exactly 15:55:00.
    tickFromTo(QTime(15, 54, 0), QTime(16, 0, 5));
    const auto warns = trace.events(QStringLiteral("shutdown.warn"));
    ASSERT_EQ(warns.size(), 1u);  // stays shown; not shown again while visible
    EXPECT_EQ(timeOf(warns[0]), QStringLiteral("15:55:00"));
    const auto off = trace.events(QStringLiteral("shutdown"));
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].value(QStringLiteral("reason")).toString(), QStringLiteral("task"));
    EXPECT_EQ(timeOf(off[0]), QStringLiteral("16:00:00"));
    // Exactly one power request and one quit follow the task time.
    EXPECT_EQ(power.requests, 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(ShutdownTest, TimeInTheFirstFiveMinutesOfTheDayWarnsAfterMidnight) {
    // The daily shutdown is driven by the shut fields, independently of the sch task fields used
    // above.
    control->shutarmed = true;
    control->shuttimetext = QStringLiteral("00:03");
    control->shutprompt = true;
    control->shutonce = false;
    // 00:03 lies within five minutes of midnight, so the warning comes at 00:00:00 of the new day.
    tickFromTo(QTime(0, 0, 0), QTime(0, 0, 1), kDay.addDays(1));
    const auto warns = trace.events(QStringLiteral("shutdown.warn"));
    ASSERT_EQ(warns.size(), 1u);
    EXPECT_EQ(timeOf(warns[0]), QStringLiteral("00:00:00"));
    EXPECT_TRUE(trace.events(QStringLiteral("shutdown")).empty());
    // Ticks from 00:02:59 cross 00:03:00, where the shutdown event is expected exactly once.
    tickFromTo(QTime(0, 2, 59), QTime(0, 3, 1), kDay.addDays(1));
    const auto off = trace.events(QStringLiteral("shutdown"));
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(timeOf(off[0]), QStringLiteral("00:03:00"));
}

TEST_F(ShutdownTest, RefusedPowerOffIsReportedAndTheProgramEnds) {
    // The refusal text must reach both the shutdown trace event and the last status line.
    power.refusal = QStringLiteral("Access denied");
    control->shutarmed = true;
    control->shuttimetext = QStringLiteral("13:00");
    tickFromTo(QTime(13, 0, 0), QTime(13, 0, 1));
    const auto off = trace.events(QStringLiteral("shutdown"));
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].value(QStringLiteral("error")).toString(), QStringLiteral("Access denied"));
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(status.back().contains(QStringLiteral("Access denied")));
    // The program still quits although power off was refused.
    EXPECT_EQ(quits, 1);
}

TEST_F(ShutdownTest, CorruptTimeIsIgnoredAndReportedOnce) {
    control->shutarmed = true;
    // The text cannot be read as a time; a full minute of ticks must give one status line, no
    // prompt and no power request.
    control->shuttimetext = QStringLiteral("2x:99");
    control->shutprompt = true;
    tickFromTo(QTime(12, 0, 0), QTime(12, 1, 0));
    EXPECT_EQ(status.size(), 1);
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_TRUE(trace.events(QStringLiteral("shutdown")).empty());
    EXPECT_EQ(power.requests, 0);
}

// One save call: the clock time, the tick state, the chosen time, the every-day flag, the scripted
// answer, the expected result and what the ini file holds afterwards.
struct SaveCase {
    const char* now;
    bool armed;
    const char* time;
    bool everyTime;
    bool answer;
    services::ShutdownControl::SaveResult result;
    const char* storedAutoshut;  // text of autoshut afterwards ("" = not written)
    // Expected shuttime text; cases where nothing is saved expect 22:00.
    const char* storedTime;
};

class ShutdownSaveTest : public ShutdownTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ShutdownSaveTest, SaveFollowsTheRules) {
    const SaveCase c = GetParam();
    // The clock runs forward from noon to the case time on kDay before save is called.
    clock.runUntil(QDateTime(kDay, QTime::fromString(QString::fromLatin1(c.now), "HH:mm:ss")));
    // Queued before save, so a confirmation prompt, if shown, gets this answer.
    prompter.queueAnswer(c.answer);
    // The third argument is true in every case.
    EXPECT_EQ(control->save(c.armed, QTime::fromString(QString::fromLatin1(c.time), "HH:mm"), true,
                            c.everyTime),
              c.result);
    // A fresh Preferences reads the ini file, so only what save wrote there counts.
    core::Preferences prefs(services.iniPath());
    EXPECT_EQ(prefs.readString(core::pref::shuttime), QString::fromLatin1(c.storedTime));
    // With an empty storedAutoshut, autoshut must not read as true, and a missing ini file also
    // passes.
    if (*c.storedAutoshut)
        EXPECT_EQ(prefs.readBool(core::pref::autoshut), QByteArray(c.storedAutoshut) == "1");
    else
        EXPECT_FALSE(QFile::exists(services.iniPath()) && prefs.readBool(core::pref::autoshut));
}

using R = services::ShutdownControl::SaveResult;
// TooEarly and NotConfirmed leave both values unwritten. An unticked save reports Disarmed, writes
// autoshut as 0 and keeps shuttime at 22:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShutdownSaveTest,
    ::testing::Values(
        // Once, later today: saved with its time.
        SaveCase{"12:00:00", true, "22:30", false, true, R::Saved, "1", "22:30"},
        // The current minute passes only at its second zero.
        SaveCase{"22:30:00", true, "22:30", false, true, R::Saved, "1", "22:30"},
        SaveCase{"22:30:01", true, "22:30", false, true, R::TooEarly, "", "22:00"},
        // Every day needs the confirmation.
        SaveCase{"12:00:00", true, "22:30", true, false, R::NotConfirmed, "", "22:00"},
        SaveCase{"12:00:00", true, "22:30", true, true, R::Saved, "1", "22:30"},
        // Unticked: only autoshut is written.
        SaveCase{"23:00:00", false, "22:30", true, true, R::Disarmed, "0", "22:00"}));

}  // namespace
