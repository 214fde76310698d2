#include "platform/clock/clock.h"

#include <algorithm>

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
