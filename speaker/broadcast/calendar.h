#pragma once
// The school calendar over table holiday: one rule per date or range (a date without
// broadcasts, a make-up workday that runs as another weekday, a special day on another
// timetable, a break, a change of season), and the evaluation of a date into what runs.

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace core {
class Dataset;
}

namespace broadcast {

// What a date is. Rows without a kind (the older rows) are dates without broadcasts.
enum class DayKind { Normal, Holiday, Makeup, Special, Break, Season };

struct CalendarRule {
    int id = 0;
    DayKind kind = DayKind::Holiday;
    QDate date;
    QDate end;          // a break's last day (the date itself for one-day rules)
    int weekday = 0;    // make-up day: the weekday whose plans and bells run (1 Monday .. 7)
    QString timetable;  // special day, change of season
    bool notext = false;
    bool nomusic = false;
    QString remark;
    bool imported = false;  // made by an import, not by hand
    QString stamp;          // the stored date as text: "date order" among rules of a day

    bool covers(const QDate& day) const { return date.isValid() && day >= date && day <= end; }
    bool isRange() const { return end > date; }
};

// What runs on one date.
struct DayPlan {
    QDate date;
    DayKind kind = DayKind::Normal;
    int weekday = 0;    // the weekday whose columns of draft and sch_det are read
    QString timetable;  // special day: the timetable that rings instead of the active one
    bool notext = false;
    bool nomusic = false;
    QString remark;
    bool operator==(const DayPlan&) const = default;
};

// The code a kind is stored and traced as ("makeup"); the older rows store none.
QString kindCode(DayKind kind);
DayKind kindOfCode(const QString& code);
// How a rule's kind is shown: "不播音", "补班（按星期一）", "特殊作息（考试时间表）", "假期",
// "启用 夏季作息时间".
QString ruleShown(const CalendarRule& rule);
// The note of today beside the date and in the status bar; empty on an ordinary day.
QString dayNote(const DayPlan& day);

// The rules of the table (rows without a date are left out).
std::vector<CalendarRule> readRules(const core::Dataset& holidays);

// What runs on `day`: a single date's rule before a range's; among several single dates (or
// several ranges) the first in date order. A change of season leaves the day ordinary.
DayPlan evaluateDay(const std::vector<CalendarRule>& rules, const QDate& day);

// The change of season in force on `day`: the latest one dated on or before it.
std::optional<CalendarRule> seasonOn(const std::vector<CalendarRule>& rules, const QDate& day);

// Stores `rule` into the dataset's current row (appended or in edit).
void writeRule(core::Dataset& holidays, const CalendarRule& rule);

}  // namespace broadcast

namespace broadcast {

// What an import did: rules added per kind, left out (the file's repeats and other events,
// dates whose hand-made rules were kept), and rules replaced.
struct ImportCounts {
    int holidays = 0;
    int makeup = 0;
    int skipped = 0;
    int replaced = 0;
};

// Stores imported `rules` into the table. A date whose rule is already there unchanged stays
// as it is (the same file twice changes nothing); an earlier import's rule of that date is
// replaced; a rule made by hand is replaced only when `replaceHandMade(count)` (asked once)
// says so. A change of season only meets changes of season.
ImportCounts importRules(core::Dataset& holidays, const std::vector<CalendarRule>& rules,
                         const std::function<bool(int handMade)>& replaceHandMade);

}  // namespace broadcast
