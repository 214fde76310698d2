/*
 * Runs virtual time: wall time is wallAtZeroMs_ plus the tick, and only runTo moves the tick,
 * jumping to the nearest of its target, the next queued timer and the first sleeper's wake tick.
 * Worker threads take part through threadStarted, threadFinished and sleepFor, counted in running_
 * and parked in sleepers_ under mutex_, and settle waits until running_ reaches zero before time
 * moves.
 */
#include "platform/clock/virtualclock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>

namespace platform {

namespace {
// The clock this thread registered with; sleepFor uses it to decide whether the sleeping thread
// stops counting as running.
thread_local const VirtualClock* registeredWith = nullptr;

bool onMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
}  // namespace

VirtualClock::VirtualClock(const QDateTime& start) : wallAtZeroMs_(start.toMSecsSinceEpoch()) {}

VirtualClock::~VirtualClock() = default;

QDateTime VirtualClock::now() const {
    return QDateTime::fromMSecsSinceEpoch(wallAtZeroMs_.load() + tick_.load());
}

qint64 VirtualClock::tickMs() const {
    return tick_.load();
}

void VirtualClock::setWallTime(const QDateTime& wall) {
    wallAtZeroMs_ = wall.toMSecsSinceEpoch() - tick_.load();
    wakeWallRests();
}

qint64 VirtualClock::epochMs() const {
    return wallAtZeroMs_.load() + tick_.load();
}

void VirtualClock::jump(qint64 ms) {
    wallAtZeroMs_ += ms;
    wakeWallRests();
}

void VirtualClock::suspend(qint64 ms) {
    if (ms <= 0) return;
    suspended_ += ms;
    wallAtZeroMs_ += ms;
    wakeWallRests();
}

void VirtualClock::threadStarted() {
    std::lock_guard lk(mutex_);
    ++running_;
    registeredWith = this;
}

void VirtualClock::threadFinished() {
    std::lock_guard lk(mutex_);
    --running_;
    registeredWith = nullptr;
    cv_.notify_all();
}

void VirtualClock::hold() {
    std::lock_guard lk(mutex_);
    ++running_;
}

void VirtualClock::release() {
    std::lock_guard lk(mutex_);
    --running_;
    cv_.notify_all();
}

void VirtualClock::sleepFor(int ms) {
    if (ms <= 0) return;
    if (onMainThread()) {
        delayms(ms);
        return;
    }
    std::unique_lock lk(mutex_);
    const bool registered = registeredWith == this;
    const qint64 wake = tick_.load() + ms;
    sleepers_.insert({wake, registered});
    // Uncounted while asleep, else settle would wait for a thread that is itself waiting for time
    // to move.
    if (registered) --running_;
    cv_.notify_all();
    // The loop counts us as running again when it moves time to `wake`.
    cv_.wait(lk, [&] { return tick_.load() >= wake; });
}

void VirtualClock::delayms(int ms) {
    if (ms <= 0) return;
    if (!onMainThread()) {
        sleepFor(ms);
        return;
    }
    runTo(tick_.load() + ms);
}

void VirtualClock::advance(qint64 ms) {
    runTo(tick_.load() + ms);
}

void VirtualClock::runUntil(const QDateTime& end) {
    // An end already past gives the current tick, so time never runs backward while due timers
    // still fire.
    const qint64 target = end.toMSecsSinceEpoch() - wallAtZeroMs_.load();
    runTo(std::max(target, tick_.load()));
}

void VirtualClock::settle() {
    std::unique_lock lk(mutex_);
    do {
        lk.unlock();
        // Outside the lock, as handlers may take mutex_ through hold or sleepFor; the 1 ms wait
        // repeats the posting for events a running thread posts before it blocks.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lk.lock();
        if (running_ > 0) cv_.wait_for(lk, std::chrono::milliseconds(1));
    } while (running_ > 0);
}

void VirtualClock::moveTo(qint64 tick) {
    std::lock_guard lk(mutex_);
    tick_ = tick;
    // Taken in wake order; a registered sleeper is counted again before notify, so the next settle
    // waits for it.
    while (!sleepers_.empty() && sleepers_.begin()->first <= tick) {
        if (sleepers_.begin()->second) ++running_;
        sleepers_.erase(sleepers_.begin());
    }
    cv_.notify_all();
}

void VirtualClock::runTo(qint64 target) {
    while (!stopRequested_) {
        settle();
        qint64 limit = target + 1;  // through the target's beats, short of the first waking thread
        {
            std::lock_guard lk(mutex_);
            if (!sleepers_.empty()) limit = std::min(limit, sleepers_.begin()->first);
        }
        passRestingBeats(limit);
        qint64 next = target;
        if (const qint64 due = queuedDue(); due >= 0) next = std::min(next, due);
        {
            std::lock_guard lk(mutex_);
            if (!sleepers_.empty()) next = std::min(next, sleepers_.begin()->first);
        }
        // Example: tick 0, target 100, a one-shot timer due at 40, a sleeper at 70: rounds fire at
        // 40, wake the thread at 70, then reach 100, where nothing fires and the loop ends.
        if (next > tick_.load()) moveTo(next);
        const bool fired = fireDue();
        // A round that fired repeats even at the target, so timers its handlers make due at that
        // tick fire too.
        if (!fired && tick_.load() >= target) break;
    }
    settle();
}

}  // namespace platform
