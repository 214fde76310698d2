#include "platform/clock/clockwatch.h"

#include "platform/clock/clock.h"

#include <QDateTime>

namespace platform {

ClockWatch::ClockWatch(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {
    offsetMs_ = clock_.epochMs() - clock_.tickMs();
    suspendedMs_ = clock_.suspendedMs();
    setToday(clock_.now().date());
}

void ClockWatch::setToday(const QDate& day) {
    today_ = day;
    dayStartMs_ = QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
    nextDayMs_ = QDateTime(day.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
}

void ClockWatch::check() {
    // A handler of ours may run a scheduler step that looks again: the outer look finishes.
    if (checking_) return;
    checking_ = true;
    const qint64 wall = clock_.epochMs();
    const qint64 offset = wall - clock_.tickMs();
    const qint64 suspended = clock_.suspendedMs();
    qint64 stepped = offset - offsetMs_;
    const qint64 slept = suspended - suspendedMs_;
    offsetMs_ = offset;
    suspendedMs_ = suspended;
    if (slept >= kStepMs) stepped -= slept;
    const bool jumped = stepped >= kStepMs || stepped <= -kStepMs;
    // Rests until a time of day were measured on the clock as it was.
    if (slept >= kStepMs || jumped) clock_.wakeWallRests();
    if (slept >= kStepMs) emit resumed(slept);
    if (jumped) emit this->jumped(stepped);
    if (wall < dayStartMs_ || wall >= nextDayMs_) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(wall).date();
        if (day != today_) {
            setToday(day);
            emit dateChanged(day);
        } else {
            setToday(day);  // the same day after a change of time zone: new bounds only
        }
    }
    checking_ = false;
}

}  // namespace platform
