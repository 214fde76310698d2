#include "platform/clock/clock.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace platform {

bool Clock::waitFor(int ms, const std::function<bool()>& done) {
    const qint64 end = tickMs() + ms;
    while (!done()) {
        const qint64 left = end - tickMs();
        if (left <= 0) return done();
        sleepFor(static_cast<int>(std::min<qint64>(left, 10)));
    }
    return true;
}

QString Clock::timeText() const {
    return now().toString(QStringLiteral("hh:mm:ss"));
}
QString Clock::dateText() const {
    return now().toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

// The first beat at or after `target` on the grid of `beat` + k × `interval`.
qint64 beatAtOrAfter(qint64 beat, qint64 interval, qint64 target) {
    if (beat >= target) return beat;
    return beat + (target - beat + interval - 1) / interval * interval;
}

qint64 stepOf(const Timer* timer) {
    return std::max(timer->interval(), 1);
}

}  // namespace

void Clock::arm(Timer* timer) {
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
    queue(timer, due);
}

void Clock::disarm(Timer* timer) {
    deferred_.erase(timer);
    auto it = armed_.find(timer);
    if (it == armed_.end()) return;
    queue_.erase(it->second);
    armed_.erase(it);
    queueChanged();
}

void Clock::queue(Timer* timer, qint64 due) {
    const Key key{due, ++seq_};
    queue_.emplace(key, timer);
    armed_.emplace(timer, key);
    queueChanged();
}

void Clock::restChanging(Timer* timer) {
    // A clock that sleeps through rests leaves a resting timer's beat behind: before the rest
    // changes, the beats it rested through are passed, up to the one it ends on.
    auto it = armed_.find(timer);
    if (it == armed_.end() || !timer->resting()) return;
    const Key key = it->second;
    const qint64 through = std::min(tickMs(), timer->restUntil());
    if (key.due >= through) return;
    queue_.erase(key);
    armed_.erase(it);
    queue(timer, beatAtOrAfter(key.due, stepOf(timer), through));
}

void Clock::restChanged(Timer* /*timer*/) {
    // Rests are looked at beat by beat (Timer::restingAt): only the next call may move.
    queueChanged();
}

void Clock::passRestingBeats(qint64 limit) {
    // Nothing runs between these beats (no handler is called), so passing them here gives each
    // timer the same next beat and the same place among the timers due with it as stepping
    // through them one by one would. A timer that stays first is stepped straight to the
    // first of its beats at or past the next timer's beat, the limit or its rest's end.
    while (!queue_.empty()) {
        const auto [key, timer] = *queue_.begin();
        if (key.due >= limit || !timer->isActive() || timer->isSingleShot() ||
            !timer->restingAt(key.due))
            return;
        qint64 until = std::min(limit, timer->restUntil());
        if (queue_.size() > 1) until = std::min(until, std::next(queue_.begin())->first.due);
        const qint64 step = stepOf(timer);
        queue_.erase(queue_.begin());
        armed_.erase(timer);
        queue(timer, beatAtOrAfter(key.due + step, step, until));
    }
}

bool Clock::fireDue() {
    bool any = false;
    while (!halted() && !queue_.empty() && queue_.begin()->first.due <= tickMs()) {
        const auto [key, timer] = *queue_.begin();
        queue_.erase(queue_.begin());
        armed_.erase(timer);
        any = true;
        QPointer<Timer> alive(timer);
        // A resting timer keeps its beat (and its place among timers due at the same tick);
        // only its handler is skipped.
        if (!timer->restingAt(key.due)) {
            firing_.insert(timer);
            queueChanged();  // a handler that waits in a nested event loop lets the others run
            timer->fire();
            firing_.erase(timer);
        }
        if (!alive) continue;
        qint64 due = -1;
        if (auto deferred = deferred_.find(timer); deferred != deferred_.end()) {
            due = std::max(deferred->second, tickMs());
            deferred_.erase(deferred);
        } else if (timer->isActive()) {
            // Periodic: keep the beat; after a long handler, skip the missed beats.
            const qint64 step = stepOf(timer);
            due = beatAtOrAfter(key.due + step, step, tickMs() + 1);
        }
        if (due >= 0) queue(timer, due);
    }
    return any;
}

qint64 Clock::queuedDue() const {
    return queue_.empty() ? -1 : queue_.begin()->first.due;
}

qint64 Clock::nextCall() const {
    qint64 best = Timer::kForever;
    for (const auto& [key, timer] : queue_) {
        if (key.due >= best) break;
        const qint64 restUntil = timer->restUntil();
        if (restUntil == Timer::kAwake || restUntil <= key.due) return key.due;
        if (restUntil != Timer::kForever)
            best = std::min(best, beatAtOrAfter(key.due, stepOf(timer), restUntil));
    }
    return best == Timer::kForever ? -1 : best;
}

void Clock::wakeWallRests() {
    std::vector<Timer*> resting;
    for (const auto& [timer, key] : armed_)
        if (timer->restingUntilWall()) resting.push_back(timer);
    for (Timer* timer : firing_)
        if (timer->restingUntilWall()) resting.push_back(timer);
    for (const auto& [timer, due] : deferred_)
        if (timer->restingUntilWall() && !firing_.count(timer)) resting.push_back(timer);
    for (Timer* timer : resting) timer->wake();
}

Timer::Timer(Clock& clock, int intervalMs, QObject* parent)
    : QObject(parent), clock_(clock), interval_(intervalMs) {}

Timer::~Timer() {
    if (active_) clock_.disarm(this);
}

void Timer::setInterval(int ms) {
    interval_ = ms;
    if (active_) clock_.arm(this);
}

void Timer::start() {
    active_ = true;
    restUntil_ = kAwake;
    clock_.arm(this);
}

void Timer::start(int ms) {
    interval_ = ms;
    start();
}

void Timer::stop() {
    restUntil_ = kAwake;
    if (!active_) return;
    active_ = false;
    clock_.disarm(this);
}

void Timer::rest(qint64 ms) {
    if (!active_ || singleShot_) return;
    wallRest_ = false;
    clock_.restChanging(this);
    const qint64 now = clock_.tickMs();
    restUntil_ = ms >= kForever - now ? kForever : now + std::max<qint64>(ms, 0);
    clock_.restChanged(this);
}

void Timer::restUntilWall(qint64 wallMs) {
    qint64 ms = wallMs - clock_.epochMs();
    // NTP may slew the wall clock by up to 0.05 %: a rest longer than a second ends 1.6 %
    // early, and the handler, finding nothing to do yet, rests again for what is left.
    if (ms > 1000) ms -= ms / 64;
    rest(ms);
    wallRest_ = resting();
}

void Timer::wake() {
    if (restUntil_ == kAwake) return;
    clock_.restChanging(this);
    restUntil_ = kAwake;
    if (active_) clock_.restChanged(this);
}

bool Timer::restingAt(qint64 tick) {
    if (restUntil_ == kAwake) return false;
    if (tick < restUntil_) return true;
    restUntil_ = kAwake;
    return false;
}

void Timer::fire() {
    restUntil_ = kAwake;
    if (singleShot_) stop();
    emit timeout();
}

void Timer::singleShot(Clock& clock, int ms, QObject* context, std::function<void()> fn) {
    auto* t = new Timer(clock, ms, context);
    t->setSingleShot(true);
    QObject::connect(t, &Timer::timeout, t, [t, fn = std::move(fn)] {
        fn();
        t->deleteLater();
    });
    t->start();
}

}  // namespace platform

#include "moc_clock.cpp"
