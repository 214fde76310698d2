#include "platform/clock/moments.h"

#include "platform/clock/clock.h"

#include <QAbstractItemModel>

#include <algorithm>

namespace platform::moments {

namespace {
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

// The moment at which the time of day of `now`'s date reads `tod` (ms), reckoned both by the
// local time of day and by the time zone: the earlier of the two that is still to come.
qint64 atTimeOfDay(const QDateTime& now, const QDateTime& exact, qint64 tod) {
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 local = nowMs + (tod - now.time().msecsSinceStartOfDay());
    const qint64 zoned = exact.toMSecsSinceEpoch();
    return zoned > nowMs ? std::min(local, zoned) : local;
}
}  // namespace

qint64 nextDate(const QDateTime& now) {
    return atTimeOfDay(now, QDateTime(now.date().addDays(1), QTime(0, 0)), kDayMs);
}

qint64 nextSecond(const QDateTime& now) {
    return std::min(now.toMSecsSinceEpoch() + 1000 - now.time().msec(), nextDate(now));
}

qint64 nextTimeOfDay(const QDateTime& now, const QTime& t) {
    if (!t.isValid() || t <= now.time()) return nextDate(now);
    return atTimeOfDay(now, QDateTime(now.date(), t), t.msecsSinceStartOfDay());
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
