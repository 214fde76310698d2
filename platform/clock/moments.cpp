#include "platform/clock/moments.h"

#include "platform/clock/clock.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <limits>

namespace platform::moments {

namespace {
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
constexpr qint64 kNone = std::numeric_limits<qint64>::max();

int offsetAt(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
}

// The local clock from `now` to a little past the next date: its UTC offset now, and the
// first change of it (daylight saving time) with the offset after it. Schedules compare the
// "hh:mm:ss" text of the local time, so a time of day is reached when the clock reads it,
// and every comparison may change where the clock jumps over a gap or back over an hour.
class Stretch {
public:
    explicit Stretch(const QDateTime& now)
        : nowMs_(now.toMSecsSinceEpoch()),
          date_(now.date()),
          before_(now.offsetFromUtc()),
          after_(before_) {
        // Three hours past the next date's start: that start is found whatever the change.
        const qint64 end = naive(date_.addDays(1), 0) - before_ * 1000LL + 3 * 3600 * 1000;
        after_ = offsetAt(end);
        if (after_ == before_) return;
        qint64 lo = nowMs_, hi = end;  // the offset at lo is the old one, at hi the new one
        while (hi - lo > 1) {
            const qint64 mid = lo + (hi - lo) / 2;
            (offsetAt(mid) == before_ ? lo : hi) = mid;
        }
        change_ = hi;
    }

    // The first moment after now at which the clock reads `tod` (ms) on `date`, or the
    // change of offset when it comes first (the clock may jump over that reading, or back
    // before it); kNone when neither comes.
    qint64 reading(const QDate& date, qint64 tod) const {
        qint64 best = change_ > nowMs_ ? change_ : kNone;
        for (int offset : {before_, after_}) {
            const qint64 ms = naive(date, tod) - offset * 1000LL;
            if (ms <= nowMs_ || ms >= best) continue;
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms);
            if (at.date() == date && at.time().msecsSinceStartOfDay() == tod) best = ms;
        }
        return best;
    }
    qint64 nextDate() const { return reading(date_.addDays(1), 0); }
    const QDate& date() const { return date_; }

private:
    // `tod` on `date` as if the zone were UTC.
    static qint64 naive(const QDate& date, qint64 tod) {
        return QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + tod;
    }

    qint64 nowMs_;
    QDate date_;
    int before_;
    int after_;
    qint64 change_ = kNone;
};
}  // namespace

qint64 nextDate(const QDateTime& now) {
    return Stretch(now).nextDate();
}

qint64 nextSecond(const QDateTime& now) {
    return std::min(now.toMSecsSinceEpoch() + 1000 - now.time().msec(), nextDate(now));
}

qint64 nextTimeOfDay(const QDateTime& now, const QTime& t) {
    const Stretch stretch(now);
    if (!t.isValid()) return stretch.nextDate();
    return std::min(stretch.reading(stretch.date(), t.msecsSinceStartOfDay()), stretch.nextDate());
}

qint64 nextTextChange(const QDateTime& now, const QString& text) {
    static const QString kForm = QStringLiteral("hh:mm:ss");
    const QTime t = QTime::fromString(text, kForm);
    if (!t.isValid() || t.toString(kForm) != text) return nextSecond(now);
    // Past 23:59:59 the second after wraps to 00:00:00, which is the next date.
    return std::min(nextTimeOfDay(now, t), nextTimeOfDay(now, t.addSecs(1)));
}

}  // namespace platform::moments

namespace platform {

void wakeOnChange(const QAbstractItemModel& model, Timer& timer) {
    auto wake = [&timer] { timer.wake(); };
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &timer, wake);
    QObject::connect(&model, &QAbstractItemModel::modelReset, &timer, wake);
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, &timer, wake);
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &timer, wake);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &timer, wake);
}

}  // namespace platform
