#pragma once
// Notices what the wall clock did between two looks: a step (NTP, a user setting the clock),
// a change of time zone (a step of the time of day), a resume from suspend, and a change of
// date. Every scheduler looks before it acts, so the day's rebuild runs before any entry of a
// new day is compared, and a step is seen at the first tick after it; the watch also looks
// once a second by itself, so a step is seen while every scheduler rests. A look costs a few
// integer compares, and once a second a look at the time zone.

#include <QDate>
#include <QDateTime>
#include <QObject>

namespace platform {

class Clock;
class Timer;

class ClockWatch : public QObject {
    Q_OBJECT
public:
    // Steps smaller than this are the drift between two looks, not a step.
    static constexpr qint64 kStepMs = 500;

    // The current date counts as the day already built.
    explicit ClockWatch(Clock& clock, QObject* parent = nullptr);

    // Looks at the clock; emits resumed, jumped and dateChanged (in this order) for what
    // changed since the last look. Safe to call from inside the handlers it triggers.
    void check();

    // The time zone is looked at once a second of the tick: a change of the UTC offset of a
    // moment already seen is a change of zone (daylight saving time changes no such offset).
    static constexpr qint64 kZoneLookMs = 1000;

    // The day the lists were last built for; held here, the preferences only record it.
    const QDate& today() const { return today_; }

signals:
    // The wall clock stepped by `ms` (negative: back) besides the time that passed.
    void jumped(qint64 ms);
    // The machine slept for `ms`; the wall clock moved on by that much.
    void resumed(qint64 ms);
    // The date differs from the day the lists were built for (in either direction).
    void dateChanged(const QDate& today);

private:
    void setToday(const QDateTime& now);
    // The step of the time of day by a change of time zone since the last look at it.
    qint64 zoneStep(qint64 wall, qint64 tick);

    Clock& clock_;
    QDate today_;
    qint64 dayStartMs_ = 0;  // wall ms of today's first and the next day's first moment
    qint64 nextDayMs_ = 0;
    qint64 offsetMs_ = 0;      // wall minus tick at the last look
    qint64 suspendedMs_ = 0;   // the clock's suspended time at the last look
    qint64 zoneLookTick_ = 0;  // the tick, the wall moment and its UTC offset (s) at the last
    qint64 zoneLookWall_ = 0;  // look at the time zone
    int zoneOffset_ = 0;
    Timer* looks_ = nullptr;  // once a second
    bool checking_ = false;
};

}  // namespace platform
