#pragma once
#include <QDate>
#include <QString>

namespace common {

// "星期日" … "星期六" for Sunday to Saturday.
QString weekdayName(const QDate& date);
// "星期一" … "星期日" for 1 (Monday) … 7 (Sunday), as Qt numbers them; empty for others.
QString weekdayName(int dayOfWeek);
// "yyyy-mm-dd 星期x": the date line of the clock strip and the status bar.
QString dateWeekText(const QDate& date);

}  // namespace common
