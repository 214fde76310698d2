#pragma once
// The wall moments (ms since the epoch) at which a rule that compares the "hh:mm:ss" text of
// the local time can next give another result, for timers that rest until then
// (Timer::restUntilWall). A time of day is reached when the local clock reads it: a time
// inside a gap of daylight saving time is passed where the clock jumps over it, and a time
// in an hour the clock goes back over is reached twice. On such a day each moment is no
// later than the change of the clock: a rule woken early rests again.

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
// The first moment after `now` at which the local clock reads `t` (or jumps over it), or the
// next date's first moment when that is not later today.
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
