// The real clock's timers: periodic timers share their beats (one wake-up serves all that are
// due), and a resting timer costs nothing until it is woken.
#include "platform/clock/realclock.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using platform::RealClock;
using platform::Timer;

namespace {

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

TEST(RealClock, PeriodicTimersStartedApartShareTheirBeats) {
    RealClock clock;
    Timer fast(clock, 100), slow(clock, 200);
    std::vector<qint64> fastTicks, slowTicks;
    QObject::connect(&fast, &Timer::timeout, [&] { fastTicks.push_back(clock.tickMs()); });
    QObject::connect(&slow, &Timer::timeout, [&] { slowTicks.push_back(clock.tickMs()); });
    fast.start();
    runFor(37);
    slow.start();
    runFor(1100);
    ASSERT_GE(slowTicks.size(), 3u);
    // Each beat of the slow timer is a beat of the fast one: both ran in the same pass (a
    // few milliseconds allowed for a busy machine), not 37 ms apart.
    for (qint64 t : slowTicks) {
        const auto nearest =
            std::min_element(fastTicks.begin(), fastTicks.end(),
                             [t](qint64 a, qint64 b) { return std::abs(a - t) < std::abs(b - t); });
        ASSERT_NE(nearest, fastTicks.end());
        EXPECT_LE(std::abs(*nearest - t), 10) << t;
    }
}

TEST(RealClock, RestingTimerDoesNotFireUntilWoken) {
    RealClock clock;
    Timer timer(clock, 50);
    int fired = 0;
    QObject::connect(&timer, &Timer::timeout, [&] {
        ++fired;
        timer.rest();
    });
    timer.start();
    runFor(400);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(timer.resting());
    timer.wake();
    runFor(300);
    EXPECT_EQ(fired, 2);
    timer.rest(100);  // ends by itself
    runFor(400);
    EXPECT_GE(fired, 3);
}
