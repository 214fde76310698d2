#include "platform/clock/realclock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

namespace platform {

RealClock::RealClock() {
    tick_.start();
    wheel_.setSingleShot(true);
    wheel_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wheel_, &QTimer::timeout, [this] { runDue(); });
}

QDateTime RealClock::now() const {
    return QDateTime::currentDateTime();
}

qint64 RealClock::tickMs() const {
    return tick_.elapsed();
}

qint64 RealClock::epochMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 RealClock::suspendedMs() const {
    // The boot-time clock goes on while the machine sleeps, the monotonic one (the tick's)
    // does not: their difference grows by each sleep.
    timespec boot{}, mono{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    return (qint64(boot.tv_sec) - qint64(mono.tv_sec)) * 1000 +
           (qint64(boot.tv_nsec) - qint64(mono.tv_nsec)) / 1000000;
}

void RealClock::delayms(int ms) {
    if (ms <= 0) return;
    auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        sleepFor(ms);
        return;
    }
    // A local event loop keeps the window and the other timers running while we wait.
    const qint64 end = tickMs() + ms;
    while (tickMs() < end) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(end - tickMs()), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

void RealClock::sleepFor(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

namespace {

// The first beat at or after `target` on the grid of `beat` + k × `interval`.
qint64 beatAtOrAfter(qint64 beat, qint64 interval, qint64 target) {
    if (beat >= target) return beat;
    return beat + (target - beat + interval - 1) / interval * interval;
}

}  // namespace

void RealClock::arm(Timer* timer) {
    disarm(timer);
    const qint64 interval = std::max(timer->interval(), 0);
    qint64 due = tickMs() + interval;
    if (!timer->isSingleShot() && interval > 0) {
        // Periodic timers beat on a shared grid, so that their ticks coincide.
        const qint64 grid = std::min<qint64>(interval, 1000);
        due = (due + grid - 1) / grid * grid;
    }
    if (firing_.count(timer)) {
        // Re-armed inside its own handler: queued once the handler returns, so a timer
        // never runs re-entrantly (as with Qt's own timers in nested event loops).
        deferred_[timer] = due;
        return;
    }
    schedule(timer, due);
}

void RealClock::disarm(Timer* timer) {
    deferred_.erase(timer);
    parked_.erase(timer);
    auto it = armed_.find(timer);
    if (it == armed_.end()) return;
    queue_.erase(it->second);
    armed_.erase(it);
    rewind();
}

void RealClock::restChanged(Timer* timer) {
    if (firing_.count(timer)) return;  // settled when its handler returns
    qint64 beat;
    if (auto it = armed_.find(timer); it != armed_.end()) {
        beat = it->second.due;
        queue_.erase(it->second);
        armed_.erase(it);
    } else if (auto p = parked_.find(timer); p != parked_.end()) {
        beat = p->second;
        parked_.erase(p);
    } else {
        return;
    }
    resume(timer, beat, tickMs());
    rewind();
}

void RealClock::wakeWallRests() {
    std::vector<Timer*> resting;
    for (const auto& [timer, key] : armed_)
        if (timer->restingUntilWall()) resting.push_back(timer);
    for (Timer* timer : resting) timer->wake();
}

void RealClock::schedule(Timer* timer, qint64 due) {
    const Key key{due, ++seq_};
    queue_.emplace(key, timer);
    armed_.emplace(timer, key);
    rewind();
}

void RealClock::resume(Timer* timer, qint64 beat, qint64 notBefore) {
    const qint64 interval = std::max(timer->interval(), 1);
    if (timer->restUntil() == Timer::kForever) {
        parked_[timer] = beat;
        return;
    }
    const qint64 from = timer->resting() ? std::max(timer->restUntil(), notBefore) : notBefore;
    schedule(timer, beatAtOrAfter(beat, interval, from));
}

void RealClock::rewind() {
    if (queue_.empty()) {
        wheel_.stop();
        return;
    }
    wheel_.start(static_cast<int>(std::max<qint64>(queue_.begin()->first.due - tickMs(), 0)));
}

void RealClock::runDue() {
    const qint64 now = tickMs();
    while (!queue_.empty() && queue_.begin()->first.due <= now) {
        const auto [key, timer] = *queue_.begin();
        queue_.erase(queue_.begin());
        armed_.erase(timer);
        QPointer<Timer> alive(timer);
        firing_.insert(timer);
        rewind();  // a handler that waits in a nested event loop lets the others run
        timer->fire();
        firing_.erase(timer);
        if (!alive) continue;
        if (auto d = deferred_.find(timer); d != deferred_.end()) {
            const qint64 due = d->second;
            deferred_.erase(d);
            schedule(timer, due);
        } else if (timer->isActive()) {
            // Periodic: keep the beat; after a long handler, skip the missed beats.
            const qint64 interval = std::max(timer->interval(), 1);
            resume(timer, key.due + interval, tickMs() + 1);
        }
    }
    rewind();
}

}  // namespace platform
