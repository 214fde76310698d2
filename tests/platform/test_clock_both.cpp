// Rests, wakes and steps give the same ticks on the virtual clock and on the real one: the
// same cases run on both. The real clock's wall time is shifted by the test (as a step or a
// resume would shift it); its ticks are read back on the 100 ms grid its timers beat on.
#include "platform/clock/clockwatch.h"
#include "platform/clock/realclock.h"
#include "platform/clock/virtualclock.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using platform::Clock;
using platform::Timer;

namespace {

// The real clock, with a wall clock the test can step and a machine it can put to sleep.
class ShiftedRealClock : public platform::RealClock {
public:
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(epochMs()); }
    qint64 epochMs() const override { return RealClock::epochMs() + shiftMs_; }
    qint64 suspendedMs() const override { return RealClock::suspendedMs() + sleptMs_; }
    void jump(qint64 ms) { shiftMs_ += ms; }
    void suspend(qint64 ms) {
        shiftMs_ += ms;
        sleptMs_ += ms;
    }

private:
    qint64 shiftMs_ = 0;
    qint64 sleptMs_ = 0;
};

// One clock of either kind, run for a while and stepped.
struct Run {
    virtual ~Run() = default;
    virtual Clock& clock() = 0;
    virtual void runFor(qint64 ms) = 0;
    virtual void jump(qint64 ms) = 0;
    virtual void suspend(qint64 ms) = 0;
};

struct VirtualRun : Run {
    platform::VirtualClock clock_{QDateTime(QDate(2027, 3, 1), QTime(8, 0))};
    Clock& clock() override { return clock_; }
    void runFor(qint64 ms) override { clock_.advance(ms); }
    void jump(qint64 ms) override { clock_.jump(ms); }
    void suspend(qint64 ms) override { clock_.suspend(ms); }
};

struct RealRun : Run {
    ShiftedRealClock clock_;
    Clock& clock() override { return clock_; }
    void runFor(qint64 ms) override {
        QEventLoop loop;
        QTimer::singleShot(int(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void jump(qint64 ms) override { clock_.jump(ms); }
    void suspend(qint64 ms) override { clock_.suspend(ms); }
};

enum class Rest { Forever, ForMs, UntilWall };
enum class Wake { None, Timer, WallRests, Step, Resume };

struct Case {
    const char* name;
    bool inHandler;  // the rest is set by the timer's first tick (at 200), else at 250
    Rest rest;
    qint64 restMs;                 // for ForMs and UntilWall: from the moment the rest is set
    Wake wake;                     // at 350
    std::vector<qint64> expected;  // the timer's beats up to 600
};

// Ticks of a 100 ms timer whose first beat is at 200 (ms from a whole 100 ms of the tick).
std::vector<qint64> ticksOf(Run& run, const Case& c) {
    Clock& clock = run.clock();
    // Start 10 to 40 ms after a whole 100 ms, so that the grid is the same on both clocks.
    while (clock.tickMs() % 100 < 10 || clock.tickMs() % 100 > 40) run.runFor(5);
    const qint64 base = clock.tickMs() / 100 * 100;
    platform::ClockWatch watch(clock);
    Timer timer(clock, 100);
    std::vector<qint64> ticks;
    auto setRest = [&] {
        switch (c.rest) {
            case Rest::Forever:
                timer.rest();
                break;
            case Rest::ForMs:
                timer.rest(c.restMs);
                break;
            case Rest::UntilWall:
                timer.restUntilWall(clock.epochMs() + c.restMs);
                break;
        }
    };
    QObject::connect(&timer, &Timer::timeout, [&] {
        // Late by less than a beat: the beat is the whole 100 ms below.
        ticks.push_back((clock.tickMs() - base) / 100 * 100);
        if (c.inHandler && ticks.size() == 1) setRest();
    });
    timer.start();
    // The actions come from outside the clock's timers, as a person's input does: a clock
    // that sleeps through the rest has not looked at the timer since.
    auto runTo = [&](qint64 ms) { run.runFor(base + ms - clock.tickMs()); };
    runTo(250);
    if (!c.inHandler) setRest();
    runTo(350);
    switch (c.wake) {
        case Wake::None:
            break;
        case Wake::Timer:
            timer.wake();
            break;
        case Wake::WallRests:
            clock.wakeWallRests();
            break;
        case Wake::Step:
            run.jump(60000);
            break;
        case Wake::Resume:
            run.suspend(30000);
            break;
    }
    watch.check();  // as every scheduler looks before it acts
    runTo(650);
    return ticks;
}

const Case kCases[] = {
    {"rest until woken, set in the handler, woken by Timer::wake",
     true,
     Rest::Forever,
     0,
     Wake::Timer,
     {200, 400, 500, 600}},
    {"rest until woken, set outside the handler, woken by Timer::wake",
     false,
     Rest::Forever,
     0,
     Wake::Timer,
     {200, 400, 500, 600}},
    {"rest until woken, never woken", true, Rest::Forever, 0, Wake::None, {200}},
    {"timed rest ends at the first beat at or after its end",
     true,
     Rest::ForMs,
     250,
     Wake::None,
     {200, 500, 600}},
    {"timed rest set outside the handler", false, Rest::ForMs, 300, Wake::None, {200, 600}},
    {"a wall rest woken by Clock::wakeWallRests",
     true,
     Rest::UntilWall,
     10000,
     Wake::WallRests,
     {200, 400, 500, 600}},
    {"a wall rest ends at its moment", true, Rest::UntilWall, 350, Wake::None, {200, 600}},
    {"a wall rest ended by a step of the wall clock",
     false,
     Rest::UntilWall,
     10000,
     Wake::Step,
     {200, 400, 500, 600}},
    {"a wall rest ended by a resume",
     true,
     Rest::UntilWall,
     10000,
     Wake::Resume,
     {200, 400, 500, 600}},
    {"a step leaves a timed rest alone", true, Rest::ForMs, 10000, Wake::Step, {200}},
};

}  // namespace

TEST(BothClocks, RestsWakesAndStepsGiveTheSameTicks) {
    for (const Case& c : kCases) {
        VirtualRun virtualRun;
        EXPECT_EQ(ticksOf(virtualRun, c), c.expected) << "virtual clock: " << c.name;
        RealRun realRun;
        EXPECT_EQ(ticksOf(realRun, c), c.expected) << "real clock: " << c.name;
    }
}
