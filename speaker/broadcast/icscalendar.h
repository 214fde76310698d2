#pragma once
// Holiday calendars as iCalendar files (through libical): reading the days of a published
// holiday calendar (休 / 假期 days, 补班 / 上班 days), and writing the school calendar's rules
// so another PC can read them back (our own properties carry what other programs ignore).

#include "speaker/broadcast/calendar.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace broadcast {

// One rule found in a file, with the summary it came from.
struct IcsEntry {
    CalendarRule rule;  // imported; a make-up day of a foreign file has weekday 0 (chosen later)
    QString summary;
    bool ours = false;  // written by this program: kind, weekday, timetable and flags as stored
};

struct IcsRead {
    std::vector<IcsEntry> entries;  // in date order, one per date and kind
    int skipped = 0;                // events that are neither holidays nor make-up days, repeats
    QString error;                  // a Chinese message when the file cannot be used
};

// A file larger than this is refused without being read.
inline constexpr qint64 kIcsMaxBytes = 5 * 1024 * 1024;

IcsRead parseIcs(const QByteArray& bytes);
IcsRead readIcsFile(const QString& path);

// The rules as an iCalendar text.
QByteArray writeIcs(const std::vector<CalendarRule>& rules);

}  // namespace broadcast
