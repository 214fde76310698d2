/*
 * Detects clock events by comparing each look with the last: the wall-minus-tick offset, the
 * clock's suspended time and, at most once per kZoneLookMs of tick, the UTC offset of the last
 * wall moment seen. The constructor records these before starting the look timer, so the first
 * check() compares against construction time. The checking_ flag keeps the outer look's state
 * updates in order when a handler calls check() again.
 */
#include "platform/clock/clockwatch.h"

#include "platform/clock/clock.h"
#include "platform/clock/moments.h"

#include <QDateTime>

namespace platform {

ClockWatch::ClockWatch(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {
    offsetMs_ = clock_.epochMs() - clock_.tickMs();
    suspendedMs_ = clock_.suspendedMs();
    const QDateTime now = clock_.now();
    zoneLookTick_ = clock_.tickMs();
    zoneLookWall_ = now.toMSecsSinceEpoch();
    zoneOffset_ = now.offsetFromUtc();
    setToday(now);
    looks_ = new Timer(clock_, int(kZoneLookMs), this);
    connect(looks_, &Timer::timeout, this, &ClockWatch::check);
    looks_->start();
}

qint64 ClockWatch::zoneStep(qint64 wall, qint64 tick) {
    // Within kZoneLookMs of the last zone look, no zone change is reported; a tick that went
    // backwards forces a look.
    if (tick >= zoneLookTick_ && tick - zoneLookTick_ < kZoneLookMs) return 0;
    const int then = QDateTime::fromMSecsSinceEpoch(zoneLookWall_).offsetFromUtc();
    zoneLookTick_ = tick;
    zoneLookWall_ = wall;
    const int old = zoneOffset_;
    zoneOffset_ = QDateTime::fromMSecsSinceEpoch(wall).offsetFromUtc();
    // Going from UTC+1 to UTC+2 gives then = 7200 and old = 3600, so a step of 3 600 000 ms.
    return (qint64(then) - old) * 1000;
}

void ClockWatch::setToday(const QDateTime& now) {
    today_ = now.date();
    dayStartMs_ = QDateTime(today_, QTime(0, 0)).toMSecsSinceEpoch();
    nextDayMs_ = moments::nextDate(now);
}

void ClockWatch::check() {
    // A handler of ours may run a scheduler step that looks again: the outer look finishes.
    if (checking_) return;
    checking_ = true;
    const qint64 wall = clock_.epochMs();
    const qint64 tick = clock_.tickMs();
    const qint64 offset = wall - tick;
    const qint64 suspended = clock_.suspendedMs();
    const qint64 zoneStepped = zoneStep(wall, tick);
    qint64 stepped = offset - offsetMs_ + zoneStepped;
    const qint64 slept = suspended - suspendedMs_;
    offsetMs_ = offset;
    suspendedMs_ = suspended;
    // After 60 s asleep, the tick stands still while the wall clock moves on, so the offset rises
    // by 60 000 and slept is 60 000. stepped then becomes 0: this is reported as a resume, not a
    // jump.
    if (slept >= kStepMs) stepped -= slept;
    const bool jumped = stepped >= kStepMs || stepped <= -kStepMs;
    // Rests until a time of day were measured on the clock as it was.
    if (slept >= kStepMs || jumped) clock_.wakeWallRests();
    if (slept >= kStepMs) emit resumed(slept);
    if (jumped) emit this->jumped(stepped);
    // The wall clock leaving today's bounds, in either direction, or a zone change triggers a date
    // recompute.
    if (zoneStepped != 0 || wall < dayStartMs_ || wall >= nextDayMs_) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(wall);
        const QDate before = today_;
        setToday(now);  // the same day after a change of time zone: new bounds only
        if (today_ != before) emit dateChanged(today_);
    }
    checking_ = false;
}

}  // namespace platform

#include "moc_clockwatch.cpp"
