#pragma once
// Notices what the wall clock did between two looks: a step (NTP, a user setting the clock),
// a resume from suspend, and a change of date. Every scheduler looks before it acts, so the
// day's rebuild runs before any entry of a new day is compared, and a step is seen at the
// first tick after it. A look costs a few integer compares.

#include <QDate>
#include <QObject>

namespace platform {

class Clock;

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
    void setToday(const QDate& day);

    Clock& clock_;
    QDate today_;
    qint64 dayStartMs_ = 0;  // wall ms of today's first and the next day's first moment
    qint64 nextDayMs_ = 0;
    qint64 offsetMs_ = 0;     // wall minus tick at the last look
    qint64 suspendedMs_ = 0;  // the clock's suspended time at the last look
    bool checking_ = false;
};

}  // namespace platform
