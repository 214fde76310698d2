#pragma once
#include "platform/clock/clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <map>
#include <set>

namespace platform {

// Wall clock and monotonic tick of the machine. Its timers share one precise QTimer: each
// periodic timer beats on a grid of its interval (at most a second), so timers whose beats
// coincide are served by one wake-up of the thread; resting timers cost nothing.
class RealClock : public Clock {
public:
    RealClock();
    QDateTime now() const override;
    qint64 tickMs() const override;
    qint64 epochMs() const override;
    qint64 suspendedMs() const override;
    void delayms(int ms) override;
    void sleepFor(int ms) override;
    void wakeWallRests() override;

protected:
    void arm(Timer* timer) override;
    void disarm(Timer* timer) override;
    void restChanged(Timer* timer) override;

private:
    struct Key {
        qint64 due;
        quint64 seq;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
    };
    void schedule(Timer* timer, qint64 due);
    // Queues a periodic timer for its first beat at or after `beat` that its rest allows.
    void resume(Timer* timer, qint64 beat, qint64 notBefore);
    void runDue();  // handler of the shared QTimer
    void rewind();  // arms the shared QTimer for the earliest due timer

    QElapsedTimer tick_;
    QTimer wheel_;
    quint64 seq_ = 0;
    std::map<Key, Timer*> queue_;
    std::map<Timer*, Key> armed_;
    std::map<Timer*, qint64> parked_;  // resting until woken: the next beat
    std::set<Timer*> firing_;
    std::map<Timer*, qint64> deferred_;  // re-armed inside their own handler
};

}  // namespace platform
