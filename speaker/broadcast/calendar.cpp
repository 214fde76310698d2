/*
 * Turns rows of the holiday table into CalendarRule values and evaluates a date into the DayPlan
 * that runs on it. readRules feeds evaluateDay, which picks the rule for a date, and seasonOn,
 * which finds the change of season in force. writeRule stores one rule into the dataset's current
 * row. importRules reads the table once, pairs each imported rule with the rows of its date, asks
 * once about replacing hand-made rows, and then updates, removes or appends rows. kCodes maps each
 * kind to the text stored in the kind column, in both directions.
 */
#include "speaker/broadcast/calendar.h"

#include "common/datetext.h"

#include "speaker/broadcast/holidays.h"
#include "speaker/core/dataset.h"
#include "speaker/core/fieldcolumns.h"

#include <algorithm>
#include <array>

namespace broadcast {

namespace {
struct KindCode {
    DayKind kind;
    const char* code;
};
// Normal has no entry, so kindCode falls back to "normal" for it. kindOfCode reads any code not
// listed here, "normal" included, as Holiday.
constexpr std::array<KindCode, 5> kCodes{{{DayKind::Holiday, "holiday"},
                                          {DayKind::Makeup, "makeup"},
                                          {DayKind::Special, "special"},
                                          {DayKind::Break, "break"},
                                          {DayKind::Season, "season"}}};

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Of two candidates for one day, the one first in date order (then the older row).
bool before(const CalendarRule& a, const CalendarRule& b) {
    // Stamps are compared as text. When the stamps are equal, the lower id wins: for ids 3 and 7,
    // rule 3 comes first.
    if (a.stamp != b.stamp) return a.stamp < b.stamp;
    return a.id < b.id;
}
}  // namespace

QString kindCode(DayKind kind) {
    for (const KindCode& k : kCodes)
        if (k.kind == kind) return QString::fromLatin1(k.code);
    return QStringLiteral("normal");
}

DayKind kindOfCode(const QString& code) {
    // The code is trimmed and lower-cased first, so " Makeup " matches "makeup".
    const QString c = code.trimmed().toLower();
    for (const KindCode& k : kCodes)
        if (c == QLatin1String(k.code)) return k.kind;
    return DayKind::Holiday;  // the older rows carry no kind
}

QString ruleShown(const CalendarRule& rule) {
    switch (rule.kind) {
        case DayKind::Makeup:
            return QStringLiteral("补班（按%1）").arg(common::weekdayName(rule.weekday));
        case DayKind::Special:
            return QStringLiteral("特殊作息（%1）").arg(rule.timetable);
        case DayKind::Break:
            return QStringLiteral("假期");
        case DayKind::Season:
            return QStringLiteral("启用 %1").arg(rule.timetable);
        case DayKind::Holiday:
        case DayKind::Normal:
            break;
    }
    // Holiday and Normal are shown as "不播音".
    return QStringLiteral("不播音");
}

QString dayNote(const DayPlan& day) {
    switch (day.kind) {
        case DayKind::Makeup:
            return QStringLiteral("今日补班（按%1）").arg(common::weekdayName(day.weekday));
        case DayKind::Special:
            return QStringLiteral("今日特殊作息：%1").arg(day.timetable);
        case DayKind::Break:
            return QStringLiteral("假期");
        case DayKind::Holiday:
        case DayKind::Normal:
        case DayKind::Season:
            break;
    }
    // For Holiday, Normal and Season days, the note comes only from the two flags. With neither
    // flag set, it is empty.
    QStringList notes;
    if (day.notext) notes << QStringLiteral("今日不播音");
    if (day.nomusic) notes << QStringLiteral("今日不播铃声");
    return notes.join(QStringLiteral("，"));
}

std::vector<CalendarRule> readRules(const core::Dataset& holidays) {
    std::vector<CalendarRule> rules;
    // fieldIndex gives a negative index for a missing column. value() then yields a null QVariant,
    // so a missing column reads as empty text, zero or false.
    auto column = [&](const char* name) { return holidays.fieldIndex(QString::fromLatin1(name)); };
    const int id = column("id"), date = column("date"), txt = column("txt"), mp3 = column("mp3"),
              remark = column("remark"), kind = column("kind"), end = column("enddate"),
              weekday = column("weekday"), timetable = column("scheduling"),
              origin = column("origin");
    // Without a date column, no row can apply, so no rules are returned.
    if (date < 0) return rules;
    auto value = [&](int row, int field) {
        return field < 0 ? QVariant() : holidays.value(row, field);
    };
    for (int r = 0; r < holidays.recordCount(); ++r) {
        CalendarRule rule;
        rule.date = holidayDate(value(r, date));
        if (!rule.date.isValid()) continue;  // a row without a date never applies
        rule.id = value(r, id).toInt();
        // The stamp is the stored text, so a time of day carried by an older row takes part in the
        // ordering done by before().
        rule.stamp = text(value(r, date));
        rule.kind = kindOfCode(text(value(r, kind)));
        // Only a Break takes its end date, and only when that date is later than the start. An
        // invalid or earlier end leaves a one-day rule.
        rule.end = rule.date;
        if (rule.kind == DayKind::Break) {
            const QDate last = holidayDate(value(r, end));
            if (last > rule.date) rule.end = last;
        }
        rule.weekday = value(r, weekday).toInt();
        rule.timetable = text(value(r, timetable)).trimmed();
        rule.notext = core::isYes(value(r, txt));
        rule.nomusic = core::isYes(value(r, mp3));
        rule.remark = text(value(r, remark));
        rule.imported = text(value(r, origin)) == QLatin1String("ics");
        rules.push_back(std::move(rule));
    }
    return rules;
}

DayPlan evaluateDay(const std::vector<CalendarRule>& rules, const QDate& day) {
    DayPlan plan;
    plan.date = day;
    // dayOfWeek gives 1 for Monday through 7 for Sunday.
    plan.weekday = day.dayOfWeek();
    const CalendarRule* single = nullptr;
    const CalendarRule* range = nullptr;
    for (const CalendarRule& rule : rules) {
        // Changes of season are left to seasonOn and never shape the day's plan.
        if (rule.kind == DayKind::Season || !rule.covers(day)) continue;
        // The reference selects which best-so-far pointer this rule competes for, so one pass
        // keeps the best single date and the best range.
        const CalendarRule*& slot = rule.isRange() ? range : single;
        if (!slot || before(rule, *slot)) slot = &rule;
    }
    // A single date beats any range. For example, a make-up day inside a break runs as the make-up
    // day.
    const CalendarRule* rule = single ? single : range;
    if (!rule) return plan;
    plan.kind = rule->kind;
    plan.notext = rule->notext;
    plan.nomusic = rule->nomusic;
    plan.remark = rule->remark;
    // A make-up weekday outside 1..7 leaves the date's real weekday in place.
    if (rule->kind == DayKind::Makeup && rule->weekday >= 1 && rule->weekday <= 7)
        plan.weekday = rule->weekday;
    if (rule->kind == DayKind::Special) plan.timetable = rule->timetable;
    return plan;
}

std::optional<CalendarRule> seasonOn(const std::vector<CalendarRule>& rules, const QDate& day) {
    std::optional<CalendarRule> latest;
    for (const CalendarRule& rule : rules) {
        // Seasons dated after the day, or with no timetable, are never in force.
        if (rule.kind != DayKind::Season || rule.date > day || rule.timetable.isEmpty()) continue;
        // The latest date wins. On the same date, the rule that before() puts later replaces the
        // earlier one: with equal stamps, id 9 beats id 4.
        if (!latest || rule.date > latest->date ||
            (rule.date == latest->date && before(*latest, rule)))
            latest = rule;
    }
    return latest;
}

// Expects the dataset to be in append or edit mode. Posting or cancelling is left to the caller.
void writeRule(core::Dataset& holidays, const CalendarRule& rule) {
    // Invalid dates are stored as null.
    const auto day = [](const QDate& d) {
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
    };
    // A rule edited in the calendar keeps the time of day an older row carries.
    const QVariant stored = holidays.field(QStringLiteral("date"));
    if (holidayDate(stored) != rule.date) holidays.setField(QStringLiteral("date"), day(rule.date));
    holidays.setField(QStringLiteral("kind"),
                      rule.kind == DayKind::Holiday ? QVariant() : QVariant(kindCode(rule.kind)));
    // An end date is stored only for a break longer than one day. Every other rule clears it.
    holidays.setField(QStringLiteral("enddate"), rule.kind == DayKind::Break && rule.end > rule.date
                                                     ? day(rule.end)
                                                     : QVariant());
    holidays.setField(QStringLiteral("weekday"),
                      rule.kind == DayKind::Makeup ? QVariant(rule.weekday) : QVariant());
    holidays.setField(QStringLiteral("scheduling"),
                      rule.kind == DayKind::Special || rule.kind == DayKind::Season
                          ? QVariant(rule.timetable)
                          : QVariant());
    holidays.setField(QStringLiteral("txt"), rule.notext);
    holidays.setField(QStringLiteral("mp3"), rule.nomusic);
    holidays.setField(QStringLiteral("remark"), rule.remark);
    holidays.setField(QStringLiteral("origin"),
                      rule.imported ? QVariant(QStringLiteral("ics")) : QVariant());
}

}  // namespace broadcast

namespace broadcast {

namespace {
bool sameRule(const CalendarRule& a, const CalendarRule& b) {
    // id, stamp and imported are not compared, so a hand-made row identical to an imported rule
    // counts as already there.
    return a.kind == b.kind && a.date == b.date && a.end == b.end && a.weekday == b.weekday &&
           a.timetable == b.timetable && a.notext == b.notext && a.nomusic == b.nomusic &&
           a.remark == b.remark;
}
// The rules of the table the imported `rule` meets: same date, and both changes of season
// or both not.
std::vector<const CalendarRule*> meeting(const std::vector<CalendarRule>& existing,
                                         const CalendarRule& rule) {
    std::vector<const CalendarRule*> out;
    // Rows are paired by start date only, so a range that merely covers the rule's date does not
    // meet it.
    for (const CalendarRule& e : existing)
        if (e.date == rule.date && (e.kind == DayKind::Season) == (rule.kind == DayKind::Season))
            out.push_back(&e);
    return out;
}
}  // namespace

ImportCounts importRules(core::Dataset& holidays, const std::vector<CalendarRule>& rules,
                         const std::function<bool(int handMade)>& replaceHandMade) {
    ImportCounts counts;
    // Read once before any change, so rows appended during this import are never met by later
    // rules of the same list.
    const std::vector<CalendarRule> existing = readRules(holidays);
    // First what would be replaced, to ask once about the hand-made ones.
    int handMade = 0;
    // Counts the imported rules that would replace at least one hand-made row. A rule already
    // present unchanged is not counted.
    for (const CalendarRule& rule : rules) {
        const auto met = meeting(existing, rule);
        const bool unchanged = std::any_of(
            met.begin(), met.end(), [&](const CalendarRule* e) { return sameRule(*e, rule); });
        if (!unchanged &&
            std::any_of(met.begin(), met.end(), [](const CalendarRule* e) { return !e->imported; }))
            ++handMade;
    }
    // The question is asked only when some hand-made row would be replaced and a callback is
    // given. Without a callback, hand-made rows are kept.
    const bool replaceOwn = handMade > 0 && replaceHandMade && replaceHandMade(handMade);
    for (CalendarRule rule : rules) {
        rule.imported = true;
        const auto met = meeting(existing, rule);
        // imported was just set to true, but sameRule ignores that field, so this comparison
        // matches the first pass.
        if (std::any_of(met.begin(), met.end(),
                        [&](const CalendarRule* e) { return sameRule(*e, rule); }))
            continue;  // already there
        const bool byHand =
            std::any_of(met.begin(), met.end(), [](const CalendarRule* e) { return !e->imported; });
        if (byHand && !replaceOwn) {
            ++counts.skipped;
            continue;
        }
        if (!met.empty()) {
            // The first rule of the date takes the imported one; the others of it go.
            bool written = false;
            // The rows are located by id in turn. The first row that is edited and posted takes
            // the imported rule, and only the rows met after it are removed. If no post succeeds,
            // nothing is removed and nothing is counted.
            for (const CalendarRule* e : met) {
                if (!holidays.locate(QStringLiteral("id"), e->id)) continue;
                if (written) {
                    holidays.remove();
                    continue;
                }
                if (!holidays.edit()) continue;
                writeRule(holidays, rule);
                written = holidays.post();
                if (!written) holidays.cancel();
            }
            // One count per imported rule, however many rows were removed.
            if (written) ++counts.replaced;
            continue;
        }
        if (!holidays.append()) continue;
        writeRule(holidays, rule);
        if (!holidays.post()) {
            holidays.cancel();
            continue;
        }
        // New rows are counted by kind: Makeup counts as makeup, and every other kind, including
        // special, break and season, counts as holidays.
        if (rule.kind == DayKind::Makeup)
            ++counts.makeup;
        else
            ++counts.holidays;
    }
    return counts;
}

}  // namespace broadcast
