/*
 * Checks how the main window follows the date. The fixture starts the simulated clock at 23:58:30
 * on 2026-12-14, so midnight falls inside each test, and clock.runUntil, advance and setWallTime
 * drive time forward. A new date must emit dateChanged once, leave one "datechange" trace event
 * and write Opendate to the ini, whether midnight passes or the wall clock is set to another day.
 * A minimised window stops redrawing its clock.
 */
#include "appfixture.h"

#include "controls/ledfont.h"
#include "speaker/app/mainwindow.h"

#include <QLabel>

class DateChangeTest : public AppTest {
protected:
    DateChangeTest() : AppTest(QDateTime(QDate(2026, 12, 14), QTime(23, 58, 30))) {}
};

TEST_F(DateChangeTest, MidnightRebuildsTheDayOnceWithinAMinute) {
    installDatabase();
    auto& w = start();
    int rebuilds = 0;
    QObject::connect(w.f_speaker.get(), &app::Tf_speaker::dateChanged, [&](const QDate& d) {
        ++rebuilds;
        EXPECT_EQ(d, QDate(2026, 12, 15));
    });
    clock.runUntil(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
    EXPECT_EQ(w.f_speaker->LED1->text(), QStringLiteral("23"));
    EXPECT_EQ(w.f_speaker->LED3->text(), QStringLiteral("59"));
    EXPECT_EQ(rebuilds, 0);  // start-up wrote today's date: the checks before midnight do nothing
    // At 200 ms past midnight the date label already shows the new day, while the rebuild itself
    // only has to happen by 00:01.
    clock.runUntil(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 0, 200)));
    EXPECT_EQ(w.f_speaker->StaticText12->text(), QStringLiteral("2026-12-15 星期二"));
    clock.runUntil(QDateTime(QDate(2026, 12, 15), QTime(0, 1, 0)));
    EXPECT_EQ(rebuilds, 1);
    clock.runUntil(QDateTime(QDate(2026, 12, 15), QTime(0, 5, 0)));
    EXPECT_EQ(rebuilds, 1);
    const auto events = trace.events(QStringLiteral("datechange"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-15"));
    EXPECT_TRUE(readIni().contains(QStringLiteral("Opendate=2026-12-15")));
}

TEST_F(DateChangeTest, SettingTheComputerClockToAnotherDayAlsoCounts) {
    installDatabase();
    start();
    clock.advance(1000);
    // The clock is set back four days one second after start; the next 61 s give a check time to
    // run within the minute.
    clock.setWallTime(QDateTime(QDate(2026, 12, 10), QTime(9, 0, 0)));  // set back four days
    clock.advance(61000);
    const auto events = trace.events(QStringLiteral("datechange"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-10"));
}

TEST_F(DateChangeTest, AMinimisedWindowsClockIsNotDrawnAndIsCurrentWhenItReturns) {
    installDatabase();
    auto& w = start();
    clock.runUntil(QDateTime(QDate(2026, 12, 14), QTime(23, 58, 40)));
    EXPECT_EQ(w.f_speaker->LED3->text(), QStringLiteral("40"));
    w.f_speaker->showMinimized();
    ASSERT_TRUE(w.f_speaker->isMinimized());
    clock.runUntil(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 10)));
    EXPECT_EQ(w.f_speaker->LED3->text(), QStringLiteral("40"));  // not drawn while minimised
    w.f_speaker->showNormal();
    // Once restored, the labels show 23:59:10 at once: minutes 59, seconds 10.
    EXPECT_EQ(w.f_speaker->LED2->text(), QStringLiteral("59"));
    EXPECT_EQ(w.f_speaker->LED3->text(), QStringLiteral("10"));
}
