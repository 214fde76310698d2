/*
 * Turns Qt weekday numbers into Chinese weekday names and builds the date line with the weekday,
 * both date forms going through the number mapping.
 */
#include "common/datetext.h"

namespace common {

QString weekdayName(int dayOfWeek) {
    static const char* const names[] = {"星期日", "星期一", "星期二", "星期三",
                                        "星期四", "星期五", "星期六"};
    if (dayOfWeek < 1 || dayOfWeek > 7) return {};
    // % 7 sends Qt's 7 (Sunday) to index 0; 1 to 6 keep their index.
    return QString::fromUtf8(names[dayOfWeek % 7]);
}

QString weekdayName(const QDate& date) {
    return weekdayName(date.dayOfWeek());
}

QString dateWeekText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + weekdayName(date);
}

}  // namespace common
