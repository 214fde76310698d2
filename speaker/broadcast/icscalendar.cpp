/*
 * Reads iCalendar bytes into calendar rules and writes rules back out as iCalendar text, using
 * libical. readIcsFile checks that the file exists and enforces the size bound, then hands the
 * bytes to parseIcs. parseIcs checks the frame, collects every VEVENT from one or several
 * calendars, and makes each event one rule. Events carrying the X-QUILLA properties are read as
 * stored; other events are read by their summary words and expanded to one rule per covered day.
 * writeIcs emits each rule as an all-day event carrying those same properties, so its output reads
 * back through ownEntry.
 */
#include "speaker/broadcast/icscalendar.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <libical/ical.h>

#include <map>
#include <memory>

namespace broadcast {

namespace {

// Frees the root component, and with it every child; the component pointers collected in parseIcs
// are borrowed and valid only while the root lives.
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Our own properties: ignored by other calendar programs.
constexpr const char* kKindProp = "X-QUILLA-KIND";
// Each of these is written by writeIcs and read back by ownEntry; names are matched
// case-insensitively.
constexpr const char* kWeekdayProp = "X-QUILLA-WEEKDAY";
constexpr const char* kTimetableProp = "X-QUILLA-TIMETABLE";
constexpr const char* kNoTextProp = "X-QUILLA-NOTEXT";
constexpr const char* kNoMusicProp = "X-QUILLA-NOMUSIC";
constexpr const char* kRemarkProp = "X-QUILLA-REMARK";

// Returns the value of the first X property with this name. An absent property and an empty value
// both give an empty string.
QString xValue(icalcomponent* event, const char* name) {
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* x = icalproperty_get_x_name(p);
        if (x && qstricmp(x, name) == 0) return QString::fromUtf8(icalproperty_get_x(p));
    }
    return {};
}

// The calendar date a time of the file falls on: as written for dates, floating times and
// times with a zone (the files name China's); a UTC time in the local zone.
QDate dateOf(const icaltimetype& t) {
    // A missing time gives an invalid date, which parseIcs counts as skipped.
    if (icaltime_is_null_time(t)) return {};
    // Only a UTC time is shifted. For example, 16:00Z falls on the next day in a zone eight hours
    // ahead.
    if (!icaltime_is_date(t) && icaltime_is_utc(t))
        return QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet(t)), Qt::UTC)
            .toLocalTime()
            .date();
    return QDate(t.year, t.month, t.day);
}

// The last day an event covers: an all-day DTEND is exclusive (a DTEND equal to DTSTART, or
// none, still means the one day); a timed event ends on the day its last second falls on.
QDate lastDayOf(icalcomponent* event, const icaltimetype& start, const QDate& first) {
    // icalcomponent_get_dtend is only consulted when DTEND or DURATION exists, so an event with
    // neither covers its first day alone.
    const bool hasEnd = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY) ||
                        icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY);
    if (!hasEnd) return first;
    const icaltimetype end = icalcomponent_get_dtend(event);
    QDate last = dateOf(end);
    if (!last.isValid() || last < first) return first;
    // An all-day event from day 1 with DTEND on day 4 covers days 1 to 3. A timed event from 10:00
    // ending at 00:00:00 the next day covers only day 1.
    if (icaltime_is_date(start) || (end.hour == 0 && end.minute == 0 && end.second == 0))
        last = last.addDays(-1);
    // An all-day DTEND equal to DTSTART would step back before the start, so it is clamped to the
    // first day.
    return last < first ? first : last;
}

// Only "1" or "true" in any case count as yes; anything else, including an empty value, is no.
bool yesText(const QString& v) {
    return v == QLatin1String("1") || v.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// A rule from one of our own events; nullopt when its kind is not ours.
std::optional<IcsEntry> ownEntry(icalcomponent* event, const QDate& first, const QDate& last,
                                 const QString& summary) {
    const QString code = xValue(event, kKindProp);
    // Without a kind code the event is foreign, and parseIcs reads it by its summary instead.
    if (code.isEmpty()) return std::nullopt;
    IcsEntry e;
    e.ours = true;
    e.summary = summary;
    CalendarRule& r = e.rule;
    r.kind = kindOfCode(code);
    r.date = first;
    // Only a break spans several days; any other kind keeps only its first day, however long the
    // event is.
    r.end = r.kind == DayKind::Break ? last : first;
    // A missing weekday reads as 0.
    r.weekday = xValue(event, kWeekdayProp).toInt();
    r.timetable = xValue(event, kTimetableProp);
    r.notext = yesText(xValue(event, kNoTextProp));
    r.nomusic = yesText(xValue(event, kNoMusicProp));
    r.remark = xValue(event, kRemarkProp);
    r.imported = true;
    // A special or season day without a timetable is not taken as ours. parseIcs then falls back
    // to reading its summary.
    if ((r.kind == DayKind::Special || r.kind == DayKind::Season) && r.timetable.isEmpty())
        return std::nullopt;
    return e;
}

}  // namespace

IcsRead parseIcs(const QByteArray& input) {
    IcsRead result;
    QByteArray bytes = input;
    // The byte-order mark is dropped before the frame checks and before parsing, so neither sees
    // it.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);  // a UTF-8 byte-order mark
    const QByteArray trimmed = bytes.trimmed();
    if (trimmed.isEmpty()) {
        result.error = QStringLiteral("文件是空的，没有导入任何日期。");
        return result;
    }
    // Both frame checks ignore case and surrounding whitespace.
    if (!trimmed.toUpper().startsWith("BEGIN:VCALENDAR")) {
        result.error = QStringLiteral("这不是 iCalendar 日历文件（.ics），没有导入任何日期。");
        return result;
    }
    // A file cut short (a download broken off) is refused whole rather than half read.
    if (!trimmed.toUpper().endsWith("END:VCALENDAR")) {
        result.error = QStringLiteral("日历文件不完整（可能下载中断），没有导入任何日期。");
        return result;
    }
    // libical errors are made non-fatal, so a malformed line does not abort the whole parse.
    icalerror_set_errors_are_fatal(0);
    const Component root(icalparser_parse_string(bytes.constData()));
    // Several calendars one after the other come as one root that holds them.
    std::vector<icalcomponent*> calendars;
    // A single calendar parses as itself; several in a row come under an XROOT. Any other root
    // yields no calendars and the "cannot read" error.
    if (root && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT)
        calendars.push_back(root.get());
    if (root && icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT)
        for (icalcomponent* c =
                 icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
             c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    if (calendars.empty()) {
        result.error = QStringLiteral("日历文件无法读取，没有导入任何日期。");
        return result;
    }
    // One entry per date and kind class (a change of season is kept apart from the day's
    // kind); the first found stays, later ones are counted as skipped.
    std::map<std::pair<QDate, bool>, IcsEntry> found;
    int events = 0;
    std::vector<icalcomponent*> vevents;
    for (icalcomponent* calendar : calendars)
        for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
             e; e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            vevents.push_back(e);
    for (icalcomponent* event : vevents) {
        // Every VEVENT is counted, including skipped ones; the count only decides which error
        // applies when nothing is kept.
        ++events;
        const icaltimetype start = icalcomponent_get_dtstart(event);
        const QDate first = dateOf(start);
        const char* rawSummary = icalcomponent_get_summary(event);
        const QString summary = QString::fromUtf8(rawSummary ? rawSummary : "").trimmed();
        if (!first.isValid()) {
            ++result.skipped;
            continue;
        }
        const QDate last = lastDayOf(event, start, first);
        // A key already present keeps its earlier entry and counts this one as skipped.
        auto keep = [&](IcsEntry entry) {
            const auto key = std::make_pair(entry.rule.date, entry.rule.kind == DayKind::Season);
            if (!found.emplace(key, std::move(entry)).second) ++result.skipped;
        };
        if (auto own = ownEntry(event, first, last, summary)) {
            keep(std::move(*own));
            continue;
        }
        // Make-up days first: "调休上班" names both.
        DayKind kind = DayKind::Normal;
        // Makeup words are tested first, so "调休上班", which holds both 休 and 上班, becomes a make-up
        // day.
        if (summary.contains(QStringLiteral("补班")) || summary.contains(QStringLiteral("上班")))
            kind = DayKind::Makeup;
        else if (summary.contains(QStringLiteral("休")) || summary.contains(QStringLiteral("假")))
            kind = DayKind::Holiday;
        // Summaries with neither word are skipped. So are spans whose last day is more than 366
        // days after the first, which would otherwise expand into that many rules.
        if (kind == DayKind::Normal || first.daysTo(last) > 366) {
            ++result.skipped;
            continue;
        }
        // Each covered day becomes its own single-day rule. Holidays silence both text and music,
        // make-up days neither, and the weekday is left at 0.
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            IcsEntry e;
            e.summary = summary;
            e.rule.kind = kind;
            e.rule.date = day;
            e.rule.end = day;
            e.rule.notext = e.rule.nomusic = kind == DayKind::Holiday;
            // The remark keeps at most the first 50 characters of the summary.
            e.rule.remark = summary.left(50);
            e.rule.imported = true;
            keep(std::move(e));
        }
    }
    // When nothing is kept the skipped count is cleared, so only the error is reported.
    if (events == 0 || found.empty()) {
        result.error = events == 0
                           ? QStringLiteral("日历文件中没有任何日程，没有导入任何日期。")
                           : QStringLiteral("日历文件中没有节假日或补班日期，没有导入任何日期。");
        result.skipped = 0;
        return result;
    }
    // Entries move out in map order, which puts them in date order.
    for (auto& [key, entry] : found) result.entries.push_back(std::move(entry));
    return result;
}

IcsRead readIcsFile(const QString& path) {
    IcsRead result;
    const QFileInfo info(path);
    // Missing paths and directories both get the "not found" message.
    if (!info.isFile()) {
        result.error = QStringLiteral("找不到日历文件，没有导入任何日期。");
        return result;
    }
    // The size is checked before opening, so an oversized file is never read.
    if (info.size() > kIcsMaxBytes) {
        result.error =
            QStringLiteral("日历文件太大（超过 5 MB），不像节假日日历，没有导入任何日期。");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("日历文件无法打开：") + file.errorString();
        return result;
    }
    // Read at most one byte over the bound: a file that grew since is refused too.
    const QByteArray bytes = file.read(kIcsMaxBytes + 1);
    if (bytes.size() > kIcsMaxBytes) {
        result.error =
            QStringLiteral("日历文件太大（超过 5 MB），不像节假日日历，没有导入任何日期。");
        return result;
    }
    return parseIcs(bytes);
}

QByteArray writeIcs(const std::vector<CalendarRule>& rules) {
    // The root component frees its events along with itself when it goes out of scope.
    const Component root(icalcomponent_new_vcalendar());
    icalcomponent_add_property(root.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(root.get(),
                               icalproperty_new_prodid("-//Quilla//School calendar//ZH"));
    auto addX = [](icalcomponent* event, const char* name, const QString& value) {
        icalproperty* p = icalproperty_new_x(value.toUtf8().constData());
        icalproperty_set_x_name(p, name);
        icalcomponent_add_property(event, p);
    };
    // Starting from a null date keeps the time flagged as all-day, so DTSTART and DTEND are
    // written as DATE values.
    auto date = [](const QDate& d) {
        icaltimetype t = icaltime_null_date();
        t.year = d.year();
        t.month = d.month();
        t.day = d.day();
        return t;
    };
    for (const CalendarRule& rule : rules) {
        icalcomponent* event = icalcomponent_new_vevent();
        // The UID combines the date and kind code, so two rules with the same date and kind get
        // the same UID.
        const QString uid =
            QStringLiteral("%1-%2@quilla-calendar")
                .arg(rule.date.toString(QStringLiteral("yyyyMMdd")), kindCode(rule.kind));
        icalcomponent_set_uid(event, uid.toUtf8().constData());
        icalcomponent_set_dtstart(event, date(rule.date));
        // Writing the day after the end reads back exactly: lastDayOf steps an all-day DTEND back
        // one day.
        icalcomponent_set_dtend(event, date(rule.end.addDays(1)));  // all-day: exclusive
        // A summary other programs (and a plain holiday import) understand.
        QString summary = rule.remark.trimmed();
        // The word is appended only when the remark lacks it. For example, the remark "国庆" on a
        // holiday is written as "国庆 休", and an empty remark leaves the word alone after trimming.
        const QString word = rule.kind == DayKind::Makeup ? QStringLiteral("补班")
                             : rule.kind == DayKind::Holiday || rule.kind == DayKind::Break
                                 ? QStringLiteral("休")
                                 : ruleShown(rule);
        if (!summary.contains(word)) summary = (summary + QLatin1Char(' ') + word).trimmed();
        icalcomponent_set_summary(event, summary.toUtf8().constData());
        addX(event, kKindProp, kindCode(rule.kind));
        // Only make-up days carry a weekday; other kinds read back with weekday 0.
        if (rule.kind == DayKind::Makeup) addX(event, kWeekdayProp, QString::number(rule.weekday));
        if (!rule.timetable.isEmpty()) addX(event, kTimetableProp, rule.timetable);
        // Both flags are always written, as "1" or "0", which yesText reads back.
        addX(event, kNoTextProp, rule.notext ? QStringLiteral("1") : QStringLiteral("0"));
        addX(event, kNoMusicProp, rule.nomusic ? QStringLiteral("1") : QStringLiteral("0"));
        if (!rule.remark.isEmpty()) addX(event, kRemarkProp, rule.remark);
        icalcomponent_add_component(root.get(), event);
    }
    char* text = icalcomponent_as_ical_string_r(root.get());
    // The text is copied into the QByteArray before libical's buffer is freed.
    QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

}  // namespace broadcast
