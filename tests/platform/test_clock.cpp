#include "platform/clock/virtualclock.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::Timer;
using platform::VirtualClock;

namespace {
const QDateTime kStart(QDate(2026, 12, 11), QTime(7, 59, 59));
}

TEST(VirtualClock, PeriodicTimersFireInTimeOrderWithoutDrift) {
    VirtualClock clock(kStart);
    Timer fast(clock, 200), slow(clock, 1000);
    std::vector<std::pair<qint64, char>> fired;
    QObject::connect(&fast, &Timer::timeout, [&] { fired.push_back({clock.tickMs(), 'f'}); });
    QObject::connect(&slow, &Timer::timeout, [&] { fired.push_back({clock.tickMs(), 's'}); });
    fast.start();
    slow.start();
    clock.advance(1000);
    ASSERT_EQ(fired.size(), 6u);
    EXPECT_EQ(fired[0], (std::pair<qint64, char>{200, 'f'}));
    // Equal due times fire in the order they were armed (as Qt's timer list does): the slow
    // timer was armed at 0, the fast one re-armed at 800.
    EXPECT_EQ(fired[4], (std::pair<qint64, char>{1000, 's'}));
    EXPECT_EQ(fired[5], (std::pair<qint64, char>{1000, 'f'}));
    EXPECT_EQ(clock.now(), kStart.addMSecs(1000));
    EXPECT_EQ(clock.timeText(), QStringLiteral("08:00:00"));
}

TEST(VirtualClock, DelaymsKeepsOtherTimersRunningAndNeverReentersItsOwnTimer) {
    VirtualClock clock(kStart);
    Timer outer(clock, 100), other(clock, 30);
    int outerCalls = 0, otherCalls = 0, depth = 0, maxDepth = 0;
    QObject::connect(&outer, &Timer::timeout, [&] {
        ++outerCalls;
        maxDepth = std::max(maxDepth, ++depth);
        if (outerCalls == 1) clock.delayms(1000);  // like a modal wait inside a handler
        --depth;
    });
    QObject::connect(&other, &Timer::timeout, [&] { ++otherCalls; });
    outer.start();
    other.start();
    clock.advance(1200);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(otherCalls, 40);  // 30 ms beats up to 1200 ms, also during the delay
    // First call at 100 (returns at 1100), then it resumes on its beat: 1200.
    EXPECT_EQ(outerCalls, 2);
}

TEST(VirtualClock, SingleShotAndStopInsideHandler) {
    VirtualClock clock(kStart);
    int shots = 0;
    Timer::singleShot(clock, 500, nullptr, [&] { ++shots; });
    Timer t(clock, 100);
    int ticks = 0;
    QObject::connect(&t, &Timer::timeout, [&] {
        if (++ticks == 3) t.stop();
    });
    t.start();
    clock.advance(2000);
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(clock.nextDue(), -1);
}

TEST(VirtualClock, RegisteredWorkerSleepsInVirtualTime) {
    VirtualClock clock(kStart);
    std::vector<qint64> wakes;
    std::atomic<bool> registered{false};
    std::thread worker([&] {
        platform::ThreadScope scope(clock);
        registered = true;
        for (int i = 0; i < 3; ++i) {
            clock.sleepFor(300);
            wakes.push_back(clock.tickMs());
        }
    });
    while (!registered) std::this_thread::yield();
    clock.advance(5000);
    worker.join();
    ASSERT_EQ(wakes.size(), 3u);
    EXPECT_EQ(wakes[0], 300);
    EXPECT_EQ(wakes[1] - wakes[0], 300);
    EXPECT_EQ(wakes[2] - wakes[1], 300);
}

TEST(VirtualClock, WallClockStepLeavesTheTickAlone) {
    VirtualClock clock(kStart);
    clock.advance(1000);
    clock.setWallTime(QDateTime(QDate(2026, 12, 12), QTime(0, 0, 0)));
    EXPECT_EQ(clock.tickMs(), 1000);
    EXPECT_EQ(clock.dateText(), QStringLiteral("2026-12-12"));
}

// A resting timer skips its handler but keeps its beat and its place among the timers due at
// the same tick: woken from another timer's handler at a shared beat, it fires at that beat
// when its place comes after the waker's, at its next beat otherwise; a timed rest ends at the
// first beat at or after its end.
TEST(VirtualClock, RestingTimerKeepsItsBeatAndItsPlace) {
    struct Case {
        const char* name;
        bool restFirst;  // the resting timer was armed before the waker
        qint64 restMs;   // its rest from its first beat (Timer::kForever: until woken)
        qint64 wakeAt;   // the waker's beat that wakes it (0: none)
        std::vector<qint64> expected;  // the resting timer's ticks up to 600 ms
    };
    const Case cases[] = {
        {"woken at a shared beat, armed after the waker",
         false,
         Timer::kForever,
         300,
         {100, 300, 400, 500, 600}},
        {"woken at a shared beat, armed before the waker",
         true,
         Timer::kForever,
         300,
         {100, 400, 500, 600}},
        {"timed rest ends at the next beat", false, 250, 0, {100, 400, 500, 600}},
        {"timed rest ending on a beat", false, 200, 0, {100, 300, 400, 500, 600}},
        {"never woken", false, Timer::kForever, 0, {100}},
    };
    for (const Case& c : cases) {
        VirtualClock clock(kStart);
        Timer resting(clock, 100), waker(clock, 100);
        std::vector<qint64> ticks;
        QObject::connect(&resting, &Timer::timeout, [&] {
            ticks.push_back(clock.tickMs());
            if (ticks.size() == 1) resting.rest(c.restMs);
        });
        QObject::connect(&waker, &Timer::timeout, [&] {
            if (clock.tickMs() == c.wakeAt) resting.wake();
        });
        if (c.restFirst) resting.start();
        waker.start();
        if (!c.restFirst) resting.start();
        clock.advance(600);
        EXPECT_EQ(ticks, c.expected) << c.name;
    }
}

// Resting through beats costs the virtual clock nothing, and changes nothing: a timer that
// rests until a wall moment fires at the same ticks, in the same order among the others, as
// one that ticks on and ignores those beats. A step of the wall clock ends such a rest at the
// next beat, as the unrested timer would have looked at the clock there.
TEST(VirtualClock, RestsUntilAWallMomentChangeNoTimeAndNoOrder) {
    struct Event {
        qint64 tick;
        char who;
        bool operator==(const Event&) const = default;
    };
    const qint64 wakeWall = kStart.toMSecsSinceEpoch() + 4321;  // between beats
    auto run = [&](bool rests) {
        VirtualClock clock(kStart);
        Timer rule(clock, 100), other(clock, 200), third(clock, 300);
        std::vector<Event> events;
        qint64 restsFrom = 0;  // the rule has nothing to do from here until wakeWall
        QObject::connect(&rule, &Timer::timeout, [&] {
            const qint64 wall = clock.epochMs();
            if (restsFrom && wall < wakeWall) {
                if (rests) rule.restUntilWall(wakeWall);
                return;  // nothing to do: the unrested run drops the beat here
            }
            events.push_back({clock.tickMs(), 'r'});
            if (clock.tickMs() == 700) restsFrom = 700;
        });
        QObject::connect(&other, &Timer::timeout, [&] { events.push_back({clock.tickMs(), 'o'}); });
        QObject::connect(&third, &Timer::timeout, [&] { events.push_back({clock.tickMs(), 't'}); });
        third.start();
        rule.start();
        other.start();
        Timer::singleShot(clock, 2500, nullptr, [&] { events.push_back({clock.tickMs(), 's'}); });
        clock.advance(6000);
        // A step forward past a new moment: the rest ends at the next beat.
        rule.restUntilWall(clock.epochMs() + 60000);
        clock.jump(120000);
        const qint64 jumpedAt = clock.tickMs();
        clock.advance(250);
        events.push_back({jumpedAt, 'j'});
        return events;
    };
    const std::vector<Event> ticking = run(false), resting = run(true);
    EXPECT_EQ(resting, ticking);
    // The rule's first beat at or after the moment, and after the step its next beat.
    const auto firstAfter = [&](qint64 from) {
        for (const Event& e : resting)
            if (e.who == 'r' && e.tick > from) return e.tick;
        return qint64(-1);
    };
    EXPECT_EQ(firstAfter(700), 4400);
    EXPECT_EQ(firstAfter(6000), 6100);
}
