/*
 * Checks and shifts "HH:MM:SS" times by fixed character positions. twoDigits reads one field,
 * isTimeText checks the layout and ranges, and shiftStaysInDay builds on both to count seconds
 * since midnight.
 */
#include "common/timetext.h"

namespace common {

namespace {
// The two ASCII digits at `pos`, or -1 (a sign or a blank is not a digit).
int twoDigits(const QString& text, int pos) {
    const QChar hi = text.at(pos);
    const QChar lo = text.at(pos + 1);
    // Comparing against '0' and '9' admits only ASCII digits.
    if (hi < QLatin1Char('0') || hi > QLatin1Char('9') || lo < QLatin1Char('0') ||
        lo > QLatin1Char('9'))
        return -1;
    return (hi.unicode() - '0') * 10 + (lo.unicode() - '0');
}
}  // namespace

bool isTimeText(const QString& text) {
    const QString t = text.trimmed();
    // The size test comes first, so twoDigits reads only positions 0 to 7, which all exist.
    if (t.size() != 8 || t.at(2) != QLatin1Char(':') || t.at(5) != QLatin1Char(':')) return false;
    const int h = twoDigits(t, 0);
    const int m = twoDigits(t, 3);
    const int s = twoDigits(t, 6);
    return h >= 0 && h <= 23 && m >= 0 && m < 60 && s >= 0 && s < 60;
}

bool shiftStaysInDay(const QString& text, int minutes) {
    if (!isTimeText(text)) return true;
    const QString t = text.trimmed();
    // Example: "23:30:00" is 84600 seconds; moved by 45 minutes it is 87300, not below 86400, so
    // false. qint64 keeps a huge minutes value from overflowing.
    const qint64 second = twoDigits(t, 0) * 3600 + twoDigits(t, 3) * 60 + twoDigits(t, 6);
    const qint64 moved = second + qint64(minutes) * 60;
    return moved >= 0 && moved < 24 * 3600;
}

}  // namespace common
