// The daily shutdown and the end of the session in the whole program, on the virtual clock
// with the recording power control.
#include "appfixture.h"

#include "platform/speech/speechengine.h"
#include "speaker/app/mainwindow.h"
#include "speaker/broadcast/textscheduler.h"
#include "speaker/core/dataset.h"
#include "speaker/core/dm.h"
#include "speaker/core/preferences.h"
#include "speaker/services/shutdown.h"
#include "speaker/speech/manualreading.h"

#include <QLabel>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Starts the virtual clock at 21:54:00 by default, six minutes before the 22:00 that arm() sets by
// default, so the five-minute warning falls inside the run.
class ShutdownAppTest : public AppTest {
protected:
    explicit ShutdownAppTest(const QTime& start = QTime(21, 54, 0))
        : AppTest(QDateTime(QDate(2026, 12, 14), start)) {}
    void SetUp() override { installDatabase(); }
    // Tests call this before start(), so the program starts already armed. autoshut is always set
    // to true; the time, the warning and the keep-armed flag come from the caller.
    void arm(bool warn, bool everyTime, const QString& time = QStringLiteral("22:00")) {
        core::Preferences prefs(services.iniPath());
        prefs.writeBool(core::pref::autoshut, true);
        prefs.writeString(core::pref::shuttime, time);
        prefs.writeBool(core::pref::beforetime, warn);
        prefs.writeBool(core::pref::alltimes, everyTime);
    }
    // mid(11, 8) takes the HH:mm:ss part of a "yyyy-MM-ddTHH:mm:ss" timestamp. Index 11 skips the
    // ten-character date and the separator.
    static QString timeOf(const QJsonObject& ev) {
        return ev.value(QStringLiteral("t")).toString().mid(11, 8);
    }
};

// One scenario: whether the warning is enabled, whether the setting stays armed after it fires,
// and whether the main window is minimised before the clock runs.
struct DailyCase {
    bool warn;
    bool everyTime;
    bool minimised = false;  // the close box minimises: the program waits so most of the day
};

class DailyShutdownTest : public ShutdownAppTest,
                          public ::testing::WithParamInterface<DailyCase> {};

TEST_P(DailyShutdownTest, WarnsAtFiveMinutesBeforeAndPowersOffAtTheTime) {
    const DailyCase c = GetParam();
    arm(c.warn, c.everyTime);
    start();
    if (c.minimised) {
        windows->f_speaker->showMinimized();
        ASSERT_TRUE(windows->f_speaker->isMinimized());
    }
    // Running a few seconds past 22:00 ensures the tick at the time itself has already happened.
    clock.runUntil(QDateTime(QDate(2026, 12, 14), QTime(22, 0, 5)));
    const auto warns = trace.events(QStringLiteral("shutdown.warn"));
    // The warning event must occur exactly once when enabled and never otherwise. With the warning
    // on, it must come at 21:55:00 with the prompt visible.
    ASSERT_EQ(warns.size(), c.warn ? 1u : 0u);
    if (c.warn) {
        EXPECT_EQ(timeOf(warns[0]), QStringLiteral("21:55:00"));
        auto* prompt = static_cast<services::Tf_shutprompt*>(windows->f_shutprompt.get());
        EXPECT_TRUE(prompt->isVisible());
        EXPECT_EQ(prompt->Label2->text(), QStringLiteral("计算机将在22:00之后自动关机，"));
    }
    const auto off = trace.events(QStringLiteral("shutdown"));
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(timeOf(off[0]), QStringLiteral("22:00:00"));
    EXPECT_EQ(off[0].value(QStringLiteral("reason")).toString(), QStringLiteral("daily"));
    // Exactly one power-off request and one quit, so the shutdown tick does not repeat in the
    // seconds after 22:00.
    EXPECT_EQ(power.requests, 1);
    EXPECT_EQ(quitCalls, 1);
    // 本次有效 disarms the next start; 每次有效 keeps it armed.
    EXPECT_EQ(core::Preferences(services.iniPath()).readBool(core::pref::autoshut), c.everyTime);
}

// Three cases: warn and fire once; keep armed without a warning; warn and keep armed while
// minimised. The last case shows the timers keep running when the window is minimised.
INSTANTIATE_TEST_SUITE_P(Cases, DailyShutdownTest,
                         ::testing::Values(DailyCase{true, false}, DailyCase{false, true},
                                           DailyCase{true, true, true}));

class LateStartTest : public ShutdownAppTest {
protected:
    LateStartTest() : ShutdownAppTest(QTime(23, 0, 0)) {}
};

// The program starts an hour past the armed 22:00. With no clock advance, the start itself warns
// once and shuts down with the clock's start time of 23:00:00.
TEST_F(LateStartTest, ProgramStartedAfterTheTimeShutsDownAtTheFirstTick) {
    arm(true, true);
    start();
    const auto off = trace.events(QStringLiteral("shutdown"));
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(timeOf(off[0]), QStringLiteral("23:00:00"));
    EXPECT_EQ(trace.events(QStringLiteral("shutdown.warn")).size(), 1u);
    EXPECT_EQ(power.requests, 1);
}

// The power control's session-end signal causes one shutdown event with reason "session". There is
// no power-off request, the program quits once, and its preferences are saved on the way out.
TEST_F(ShutdownAppTest, EndOfTheSessionSavesAndEndsWithoutPoweringOff) {
    start();
    emit power.systemEnding();
    const auto off = trace.events(QStringLiteral("shutdown"));
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].value(QStringLiteral("reason")).toString(), QStringLiteral("session"));
    EXPECT_EQ(power.requests, 0);
    EXPECT_EQ(quitCalls, 1);
    // What the exit saves is in the preferences file.
    EXPECT_TRUE(readIni().contains(QStringLiteral("Speaker=")));
    // Nothing more happens at a later tick, even at the shutdown time.
    clock.advance(1000);
    EXPECT_EQ(trace.events(QStringLiteral("shutdown")).size(), 1u);
}

// Starts at 13:59:00, one minute before the 14:00 stop task that the test schedules.
class PlannedTaskTest : public ShutdownAppTest {
protected:
    PlannedTaskTest() : ShutdownAppTest(QTime(13, 59, 0)) {}
    void SetUp() override {
        // The engine pointer must be set before the windows are created, since they are given it
        // at creation.
        services.speech = &engine;  // the reading needs an engine
        installDatabase();
    }
    // The windows are destroyed here, before the engine member is destroyed with the fixture,
    // because they speak on it.
    void TearDown() override { windows.reset(); }  // before the engine they speak on
    platform::SpeechEngine engine;
};

TEST_F(PlannedTaskTest, StopTaskEndsALoopWaitingBetweenPasses) {
    start();
    app::Tf_speaker& w = *windows->f_speaker;
    // No plan reads today: the readings are the loop's alone.
    ASSERT_TRUE(windows->DM->conn1().exec(QStringLiteral("delete from draft")));
    ASSERT_TRUE(windows->DM->Q_draft().requery());
    w.textScheduler()->gettodaydata();
    // Any reading that start() began is stopped so that the counts taken next cover only the loop.
    if (w.reading()->active()) w.reading()->SB_stopClick();
    const std::size_t startsBefore = trace.events(QStringLiteral("reading.start")).size();
    const std::size_t endsBefore = trace.events(QStringLiteral("reading.end")).size();
    // The scripted f_sch dialog sets 14:00 and confirms through BitBtn1Click. Clicking SB_sch then
    // opens it, and schflag shows the task is set.
    prompter.setDialogScript(QStringLiteral("f_sch"), [](QDialog& d) {
        auto& sch = static_cast<services::Tf_sch&>(d);
        sch.TimeEdit1->setTime(QTime(14, 0));
        sch.BitBtn1Click();
        return int(QDialog::Accepted);
    });
    w.findChild<QToolButton*>(QStringLiteral("SB_sch"))->click();
    ASSERT_TRUE(w.shutdownControl()->schflag);

    // Two passes a minute apart: the first ends long before 14:00, the second would start
    // after it.
    w.Memo1->setPlainText(QStringLiteral("各位同学，早上好。"));
    // By 13:59:50 the first pass has ended, and the readcycled timer is waiting to start the
    // second.
    w.reading()->T1Click();
    clock.runUntil(QDateTime(QDate(2026, 12, 14), QTime(13, 59, 50)));
    ASSERT_EQ(trace.events(QStringLiteral("reading.end")).size(), endsBefore + 1);
    ASSERT_TRUE(w.reading()->readcycled->isActive());  // waiting for the second pass

    // Running to 14:03 allows one task.stop at 14:00:00, recorded while the loop was reading. No
    // further reading.start may follow, and the wait timer must be stopped.
    clock.runUntil(QDateTime(QDate(2026, 12, 14), QTime(14, 3, 0)));
    const auto task = trace.events(QStringLiteral("task.stop"));
    ASSERT_EQ(task.size(), 1u);
    EXPECT_EQ(timeOf(task[0]), QStringLiteral("14:00:00"));
    EXPECT_TRUE(task[0].value(QStringLiteral("reading")).toBool());
    // No second pass.
    EXPECT_EQ(trace.events(QStringLiteral("reading.start")).size(), startsBefore + 1);
    EXPECT_FALSE(w.reading()->readcycled->isActive());
    EXPECT_FALSE(w.reading()->active());
}

}  // namespace
