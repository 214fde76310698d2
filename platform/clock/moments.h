#pragma once
// The wall moments (ms since the epoch) at which a rule that compares the time of day can
// next give another result, for timers that rest until then (Timer::restUntilWall). Across a
// change to or from daylight saving time each errs early: a rule woken early rests again.

#include <QDateTime>
#include <QString>

class QAbstractItemModel;

namespace platform {

class Timer;

namespace moments {

// The first moment of the next date.
qint64 nextDate(const QDateTime& now);
// The next whole second.
qint64 nextSecond(const QDateTime& now);
// The first moment after `now` at which the time of day is `t`, or the next date's first
// moment when `t` is not later today.
qint64 nextTimeOfDay(const QDateTime& now, const QTime& t);
// The first moment after `now` at which comparing the "hh:mm:ss" text of the time with
// `text` (<, ==, >) can give another result: `text`'s second or the one after it; for a text
// that is not such a time, the next second. Never later than the next date.
qint64 nextTextChange(const QDateTime& now, const QString& text);

}  // namespace moments

// Ends `timer`'s rest whenever `model` changes (cells, rows, a reset): a rule that reads the
// model works it out again at the timer's next beat.
void wakeOnChange(const QAbstractItemModel& model, Timer& timer);

}  // namespace platform
