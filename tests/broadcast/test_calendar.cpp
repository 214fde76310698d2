// The school calendar: what a date runs by the rules of table holiday (each kind, a single
// date before a range, the older rows without a kind), and the columns an older file gets.
#include "common/paths.h"
#include "platform/prompter/prompter.h"
#include "platform/store/backup.h"
#include "platform/store/database.h"
#include "platform/store/statement.h"
#include "speaker/broadcast/calendar.h"
#include "speaker/broadcast/icscalendar.h"
#include "speaker/core/dm.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using broadcast::CalendarRule;
using broadcast::DayKind;
using broadcast::DayPlan;

// Passing an invalid `to` makes a single-date rule, with end equal to the start. The stamp is the
// start date at 08:00:00, so two rules built here on the same date get equal stamps unless one is
// overwritten, as `later` is below.
CalendarRule rule(DayKind kind, const QDate& from, const QDate& to, bool notext, bool nomusic,
                  int weekday = 0, const QString& timetable = {}, int id = 0) {
    CalendarRule r;
    r.id = id;
    r.kind = kind;
    r.date = from;
    r.end = to.isValid() ? to : from;
    r.notext = notext;
    r.nomusic = nomusic;
    r.weekday = weekday;
    r.timetable = timetable;
    r.stamp = from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 08:00:00");
    return r;
}

TEST(SchoolCalendar, EachKindPrecedenceAndRanges) {
    // 2026-02-15 falls inside the winter break (01-20 to 02-25), so the make-up rule on it tests a
    // single date inside a range.
    const QDate sun(2026, 2, 15);  // a Sunday
    const QDate winterFrom(2026, 1, 20), winterTo(2026, 2, 25);
    std::vector<CalendarRule> rules = {
        rule(DayKind::Break, winterFrom, winterTo, true, true),  // 寒假
        rule(DayKind::Makeup, sun, {}, false, false, 1),         // 补班 as Monday
        rule(DayKind::Special, QDate(2026, 3, 2), {}, false, false, 0,
             QStringLiteral("考试时间表")),
        rule(DayKind::Special, QDate(2026, 3, 3), {}, true, false, 0, QStringLiteral("考试时间表")),
        rule(DayKind::Holiday, QDate(2026, 5, 1), {}, false, true),   // an older row
        rule(DayKind::Holiday, QDate(2026, 5, 2), {}, false, false),  // both unticked
        rule(DayKind::Season, QDate(2026, 5, 1), {}, false, false, 0,
             QStringLiteral("夏季作息时间")),
        rule(DayKind::Break, QDate(2026, 7, 10), QDate(2026, 8, 31), false, true),  // bells only
        rule(DayKind::Holiday, QDate(2026, 7, 20), {}, true, false),  // a single date in it
    };
    // Two rows of one single date: the first in date order decides.
    CalendarRule later = rule(DayKind::Holiday, QDate(2026, 3, 2), {}, true, true);
    // At 09:00 its stamp falls after the 08:00 stamp of the Special rule on 2026-03-02, and the
    // case for that day expects the Special rule's values.
    later.stamp = QStringLiteral("2026-03-02 09:00:00");
    rules.push_back(later);

    struct Case {
        QDate day;
        DayKind kind;
        int weekday;
        const char* timetable;
        bool notext, nomusic;
    };
    // The weekday runs 1 for Monday to 7 for Sunday. 2026-01-19 gives 1, 2026-02-01 gives 7, and
    // 2026-02-25 gives 3. On the Sunday make-up day it is 1, taken from the rule's own weekday.
    const Case cases[] = {
        {QDate(2026, 1, 19), DayKind::Normal, 1, "", false, false},  // the day before the break
        {winterFrom, DayKind::Break, 2, "", true, true},
        {QDate(2026, 2, 1), DayKind::Break, 7, "", true, true},
        {sun, DayKind::Makeup, 1, "", false, false},  // a single date over the range
        {winterTo, DayKind::Break, 3, "", true, true},
        {winterTo.addDays(1), DayKind::Normal, 4, "", false, false},
        {QDate(2026, 3, 2), DayKind::Special, 1, "考试时间表", false, false},
        {QDate(2026, 3, 3), DayKind::Special, 2, "考试时间表", true, false},
        {QDate(2026, 5, 1), DayKind::Holiday, 5, "", false, true},  // the season leaves it be
        {QDate(2026, 5, 2), DayKind::Holiday, 6, "", false, false},
        {QDate(2026, 7, 19), DayKind::Break, 7, "", false, true},
        {QDate(2026, 7, 20), DayKind::Holiday, 1, "", true, false},
        {QDate(2026, 9, 1), DayKind::Normal, 2, "", false, false},
    };
    // Each field of the plan is compared, so a right kind with a wrong weekday or flag still
    // fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        const DayPlan d = broadcast::evaluateDay(rules, c.day);
        EXPECT_EQ(d.date, c.day);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.weekday, c.weekday);
        EXPECT_EQ(d.timetable, QString::fromUtf8(c.timetable));
        EXPECT_EQ(d.notext, c.notext);
        EXPECT_EQ(d.nomusic, c.nomusic);
    }

    // The change of season in force: the latest on or before the day.
    rules.push_back(rule(DayKind::Season, QDate(2026, 10, 1), {}, false, false, 0,
                         QStringLiteral("冬季作息时间")));
    // No season starts on or before 2026-04-30, so none applies. From 05-01 up to 09-30 the summer
    // timetable holds. The winter row from 10-01 is the latest one for 2027-01-01.
    EXPECT_FALSE(broadcast::seasonOn(rules, QDate(2026, 4, 30)));
    EXPECT_EQ(broadcast::seasonOn(rules, QDate(2026, 5, 1))->timetable,
              QStringLiteral("夏季作息时间"));
    EXPECT_EQ(broadcast::seasonOn(rules, QDate(2026, 9, 30))->timetable,
              QStringLiteral("夏季作息时间"));
    EXPECT_EQ(broadcast::seasonOn(rules, QDate(2027, 1, 1))->timetable,
              QStringLiteral("冬季作息时间"));

    // What the window shows.
    EXPECT_EQ(broadcast::dayNote(broadcast::evaluateDay(rules, sun)),
              QStringLiteral("今日补班（按星期一）"));
    // The note shown for a Special day names the timetable it runs by.
    EXPECT_EQ(broadcast::dayNote(broadcast::evaluateDay(rules, QDate(2026, 3, 2))),
              QStringLiteral("今日特殊作息：考试时间表"));
    EXPECT_EQ(broadcast::dayNote(broadcast::evaluateDay(rules, winterFrom)),
              QStringLiteral("假期"));
    EXPECT_EQ(broadcast::dayNote(broadcast::evaluateDay(rules, QDate(2026, 5, 1))),
              QStringLiteral("今日不播铃声"));
    // ruleShown describes one row by itself, without the date lookup. rules[4] is the 05-01
    // holiday with only nomusic set, and rules[6] is the summer season.
    EXPECT_EQ(broadcast::ruleShown(rules[1]), QStringLiteral("补班（按星期一）"));
    EXPECT_EQ(broadcast::ruleShown(rules[2]), QStringLiteral("特殊作息（考试时间表）"));
    EXPECT_EQ(broadcast::ruleShown(rules[4]), QStringLiteral("不播音"));
    EXPECT_EQ(broadcast::ruleShown(rules[6]), QStringLiteral("启用 夏季作息时间"));
}

// A file from before the school calendar (table holiday with its first five columns only)
// opens with the new columns added, its rows keep their meaning, and such a backup restores.
TEST(SchoolCalendar, AnOlderFileGetsTheNewColumnsAndKeepsItsRows) {
    // Each run works on its own copy of the program's draft.dat in a temporary directory, made
    // writable for the owner so the schema can change.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("draft.dat"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // The key comes from the file's connection string, the same way DM builds it, so the raw
    // Database can open the file.
    const QString key = core::DM::databasePassword(core::DM::connectionString(path));
    {
        platform::Database db;
        ASSERT_TRUE(db.open(path, key));
        // Rebuilds holiday with only its first five columns and copies the rows over. It then adds
        // one row on 2026-12-14 with txt -1 and mp3 0, which is read below as notext set and
        // nomusic clear.
        ASSERT_TRUE(db.exec(QStringLiteral(
            "ALTER TABLE holiday RENAME TO holiday_new;"
            "CREATE TABLE holiday (id INTEGER CONSTRAINT \"PrimaryKey\" PRIMARY KEY "
            "AUTOINCREMENT, \"date\" TEXT, txt INTEGER, mp3 INTEGER, remark TEXT);"
            "INSERT INTO holiday SELECT id, \"date\", txt, mp3, remark FROM holiday_new;"
            "INSERT INTO holiday (\"date\", txt, mp3, remark) VALUES "
            "('2026-12-14 08:49:33', -1, 0, '停课');"
            "DROP TABLE holiday_new;")))
            << db.errorText().toStdString();
    }
    // Copied before DM touches the file, so the backup keeps the five-column table.
    const QString backup = dir.filePath(QStringLiteral("old.mbk"));
    ASSERT_TRUE(QFile::copy(path, backup));

    auto columns = [](platform::Database& db) {
        QStringList names;
        platform::Statement info(db, QStringLiteral("PRAGMA table_info(holiday)"));
        while (info.step() == platform::StepResult::Row)
            names << info.value(QStringLiteral("name")).toString();
        return names;
    };
    // The five old columns first, then the five the migration adds, in this order.
    const QStringList expected = {QStringLiteral("id"),         QStringLiteral("date"),
                                  QStringLiteral("txt"),        QStringLiteral("mp3"),
                                  QStringLiteral("remark"),     QStringLiteral("kind"),
                                  QStringLiteral("enddate"),    QStringLiteral("weekday"),
                                  QStringLiteral("scheduling"), QStringLiteral("origin")};
    platform::ScriptedPrompter prompter;
    // Creating DM on the directory opens draft.dat and adds the missing columns.
    auto dm = core::DM::create(common::addbackslash(dir.path()), prompter);
    ASSERT_TRUE(dm);
    EXPECT_EQ(columns(dm->conn1()), expected);
    const auto rules = broadcast::readRules(dm->Q_holiday());
    // Four rows from draft.dat plus the one inserted above.
    ASSERT_EQ(rules.size(), 5u);
    const DayPlan day = broadcast::evaluateDay(rules, QDate(2026, 12, 14));
    EXPECT_EQ(day.kind, DayKind::Holiday);
    EXPECT_TRUE(day.notext);
    EXPECT_FALSE(day.nomusic);
    // A row already in draft.dat still reads as before after the migration: 2013-10-01 has no
    // music.
    EXPECT_EQ(broadcast::evaluateDay(rules, QDate(2013, 10, 1)).nomusic, true);

    // The older backup copied over the migrated file: reading it again migrates it too.
    {
        // The source is opened with the same key and still has five columns. copyDatabase then
        // replaces the contents of the migrated connection with it.
        platform::Database source;
        ASSERT_TRUE(source.open(backup, key));
        EXPECT_EQ(columns(source).size(), 5);
        QString error;
        ASSERT_TRUE(platform::copyDatabase(source, dm->conn1(), &error)) << error.toStdString();
    }
    // Reopening runs the migration again on the copied-in old table. The five new columns come
    // back, and the five rows survive.
    EXPECT_TRUE(dm->reopen());
    EXPECT_EQ(columns(dm->conn1()), expected);
    EXPECT_EQ(broadcast::readRules(dm->Q_holiday()).size(), 5u);
}

}  // namespace

namespace {

// A holiday calendar as published, untidy: an all-day DTEND equal to DTSTART, one without
// DTEND, a timed make-up day, two years, a folded summary, a byte-order mark, one date twice
// and an event that is neither.
QByteArray untidyCalendar(const char* newline) {
    // Event b has DTEND equal to DTSTART. c and f have no DTEND. d is timed. e has its summary
    // folded onto a line that starts with spaces. f repeats e's date, and g is neither a holiday
    // nor a make-up day.
    const char* lines[] = {"BEGIN:VCALENDAR",
                           "VERSION:2.0",
                           "PRODID:-//test//holidays//ZH",
                           "BEGIN:VEVENT",
                           "UID:a",
                           "DTSTART;VALUE=DATE:20240210",
                           "DTEND;VALUE=DATE:20240213",
                           "SUMMARY:春节 休",
                           "END:VEVENT",
                           "BEGIN:VEVENT",
                           "UID:b",
                           "DTSTART;VALUE=DATE:20240204",
                           "DTEND;VALUE=DATE:20240204",
                           "SUMMARY:春节调休 上班",
                           "END:VEVENT",
                           "BEGIN:VEVENT",
                           "UID:c",
                           "DTSTART;VALUE=DATE:20240101",
                           "SUMMARY:元旦 假期",
                           "END:VEVENT",
                           "BEGIN:VEVENT",
                           "UID:d",
                           "DTSTART:20240218T090000",
                           "DTEND:20240218T180000",
                           "SUMMARY:补班",
                           "END:VEVENT",
                           "BEGIN:VEVENT",
                           "UID:e",
                           "DTSTART;VALUE=DATE:20250101",
                           "DTEND;VALUE=DATE:20250102",
                           "SUMMARY:元旦节",
                           "  休",
                           "END:VEVENT",  // folded
                           "BEGIN:VEVENT",
                           "UID:f",
                           "DTSTART;VALUE=DATE:20250101",
                           "SUMMARY:元旦 休",
                           "END:VEVENT",
                           "BEGIN:VEVENT",
                           "UID:g",
                           "DTSTART;VALUE=DATE:20240312",
                           "SUMMARY:植树节",
                           "END:VEVENT",
                           "END:VCALENDAR"};
    // The byte-order mark comes first, then every line with the given line end, so the same
    // content is parsed with CRLF and with bare LF.
    QByteArray out("\xEF\xBB\xBF");
    for (const char* line : lines) out += QByteArray(line) + newline;
    return out;
}

class IcsImportTest : public ::testing::Test {
protected:
    // Each test gets a fresh writable copy of draft.dat and its own DM, so imports in one test
    // never show in another.
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                                dir.filePath(QStringLiteral("draft.dat"))));
        QFile::setPermissions(dir.filePath(QStringLiteral("draft.dat")),
                              QFile::ReadOwner | QFile::WriteOwner);
        dm = core::DM::create(common::addbackslash(dir.path()), prompter);
        ASSERT_TRUE(dm);
    }
    // "date kind weekday notext nomusic imported" of every rule, in date order.
    QStringList table() {
        auto rules = broadcast::readRules(dm->Q_holiday());
        std::sort(rules.begin(), rules.end(),
                  [](const CalendarRule& a, const CalendarRule& b) { return a.date < b.date; });
        QStringList out;
        for (const CalendarRule& r : rules)
            out << QStringLiteral("%1 %2 %3 %4%5 %6")
                       .arg(r.date.toString(Qt::ISODate), broadcast::kindCode(r.kind))
                       .arg(r.weekday)
                       .arg(int(r.notext))
                       .arg(int(r.nomusic))
                       .arg(r.imported ? QStringLiteral("ics") : QStringLiteral("hand"));
        return out;
    }

    QTemporaryDir dir;
    platform::ScriptedPrompter prompter;
    std::unique_ptr<core::DM> dm;
};

// All-day DTEND is exclusive: 20240210 to 20240213 gives the 10th, 11th and 12th. An equal DTEND
// or no DTEND gives the one start date, and the timed event gives its date. Unfolding drops one of
// the leading spaces, which turns the folded summary into the single spaced text expected below.
TEST_F(IcsImportTest, AnUntidyFileGivesItsDaysAndImportsOnce) {
    for (const char* newline : {"\r\n", "\n"}) {
        const broadcast::IcsRead read = broadcast::parseIcs(untidyCalendar(newline));
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        QStringList days;
        for (const auto& e : read.entries)
            days << e.rule.date.toString(Qt::ISODate) + QLatin1Char(' ') +
                        broadcast::kindCode(e.rule.kind) + QLatin1Char(' ') + e.summary;
        EXPECT_EQ(days, (QStringList{QStringLiteral("2024-01-01 holiday 元旦 假期"),
                                     QStringLiteral("2024-02-04 makeup 春节调休 上班"),
                                     QStringLiteral("2024-02-10 holiday 春节 休"),
                                     QStringLiteral("2024-02-11 holiday 春节 休"),
                                     QStringLiteral("2024-02-12 holiday 春节 休"),
                                     QStringLiteral("2024-02-18 makeup 补班"),
                                     QStringLiteral("2025-01-01 holiday 元旦节 休")}));
        // The first 2025-01-01 event, the folded one, is kept.
        EXPECT_EQ(read.skipped, 2);  // the repeat of 2025-01-01 and 植树节
    }

    // A hand-made rule on one of the dates, kept when the question is answered no.
    ASSERT_TRUE(dm->Q_holiday().append());
    // The hand-made Special rule sits on 2024-02-18, the same date as the timed make-up event, so
    // the import meets a conflict it must ask about.
    CalendarRule own = rule(DayKind::Special, QDate(2024, 2, 18), {}, false, false, 0,
                            QStringLiteral("考试时间表"));
    broadcast::writeRule(dm->Q_holiday(), own);
    ASSERT_TRUE(dm->Q_holiday().post());

    auto rules = broadcast::parseIcs(untidyCalendar("\r\n")).entries;
    std::vector<CalendarRule> chosen;
    for (auto& e : rules) {
        // Make-up entries from the file carry no weekday, so one is chosen before the import, as
        // the import dialog would do.
        if (e.rule.kind == DayKind::Makeup) e.rule.weekday = 1;
        chosen.push_back(e.rule);
    }
    int asked = 0;
    // The callback gets the count of hand-made rules in the way. Returning false keeps them.
    auto keepMine = [&](int handMade) {
        ++asked;
        EXPECT_EQ(handMade, 1);
        return false;
    };
    // The five holidays are 2024-01-01, 2024-02-10 to 12 and 2025-01-01. The one make-up is
    // 2024-02-04. The skipped one is 2024-02-18, kept as hand-made.
    const auto first = broadcast::importRules(dm->Q_holiday(), chosen, keepMine);
    EXPECT_EQ(first.holidays, 5);
    EXPECT_EQ(first.makeup, 1);
    EXPECT_EQ(first.skipped, 1);
    EXPECT_EQ(first.replaced, 0);
    const QStringList after = table();
    EXPECT_TRUE(after.contains(QStringLiteral("2024-02-04 makeup 1 00 ics")));
    EXPECT_TRUE(after.contains(QStringLiteral("2024-02-18 special 0 00 hand")));
    // Imported holidays get both flags set, so the day has neither text nor music.
    EXPECT_TRUE(after.contains(QStringLiteral("2024-02-11 holiday 0 11 ics")));
    // The same file again: nothing changes (and the hand-made rule is asked about again).
    const auto second = broadcast::importRules(dm->Q_holiday(), chosen, keepMine);
    EXPECT_EQ(second.holidays + second.makeup + second.replaced, 0);
    ASSERT_TRUE(dm->Q_holiday().requery());
    EXPECT_EQ(table(), after);
    EXPECT_EQ(asked, 2);
    // Another weekday for the make-up days replaces the imported rules, not the hand-made one.
    for (auto& r : chosen)
        if (r.kind == DayKind::Makeup) r.weekday = 5;
    const auto third = broadcast::importRules(dm->Q_holiday(), chosen, [](int) { return true; });
    // Only the make-up rows differ by their weekday, so only they count as replaced. The holidays
    // stay as they were.
    EXPECT_EQ(third.replaced, 2);  // 2024-02-04 and, now allowed, 2024-02-18
    ASSERT_TRUE(dm->Q_holiday().requery());
    EXPECT_TRUE(table().contains(QStringLiteral("2024-02-04 makeup 5 00 ics")));
    EXPECT_TRUE(table().contains(QStringLiteral("2024-02-18 makeup 5 00 ics")));
    // A replacement overwrites the row on its date, so the number of rows stays the same.
    EXPECT_EQ(table().size(), after.size());
}

TEST_F(IcsImportTest, BadFilesAreRefusedWithAChineseMessage) {
    // kIcsMaxBytes of filler plus the calendar wrapper makes the file larger than the limit.
    QByteArray huge = "BEGIN:VCALENDAR\r\n";
    huge += QByteArray(int(broadcast::kIcsMaxBytes), 'x');
    huge += "\r\nEND:VCALENDAR\r\n";
    const QByteArray whole = untidyCalendar("\r\n");
    // Each case fails at a different stage: no bytes, only whitespace after the mark, no
    // VCALENDAR, a file cut in half, no events, and only events that are neither kind.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"blank", QByteArray("\xEF\xBB\xBF  \r\n")},
        {"not a calendar", QByteArray("<html><body>节假日</body></html>")},
        {"truncated", whole.left(whole.size() / 2)},
        {"no events", QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n")},
        {"no holidays",
         QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:"
                    "20240312\r\nSUMMARY:植树节\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")},
        {"huge", huge},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".ics"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Reading from disk also covers the path through readIcsFile. Every failure returns no
        // entries and a message that says nothing was imported.
        const broadcast::IcsRead read = broadcast::readIcsFile(path);
        EXPECT_TRUE(read.entries.empty());
        EXPECT_FALSE(read.error.isEmpty());
        EXPECT_TRUE(read.error.contains(QStringLiteral("没有导入任何日期")))
            << read.error.toStdString();
    }
}

TEST_F(IcsImportTest, AnExportReadsBackAsTheSameRules) {
    const std::vector<CalendarRule> rules = {
        rule(DayKind::Break, QDate(2026, 7, 10), QDate(2026, 8, 31), false, true),
        rule(DayKind::Makeup, QDate(2026, 9, 27), {}, false, false, 3),
        rule(DayKind::Special, QDate(2026, 6, 7), {}, true, false, 0, QStringLiteral("考试时间表")),
        rule(DayKind::Season, QDate(2026, 10, 1), {}, false, false, 0,
             QStringLiteral("冬季作息时间")),
        rule(DayKind::Holiday, QDate(2026, 10, 1), {}, true, true),
    };
    // Round trip through the program's own export. Each entry read back is marked as ours.
    const broadcast::IcsRead read = broadcast::parseIcs(broadcast::writeIcs(rules));
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    // The break from 07-10 to 08-31 comes back as one entry with its end date, not one per day, so
    // the counts match.
    ASSERT_EQ(read.entries.size(), rules.size());
    for (const auto& e : read.entries) {
        SCOPED_TRACE(e.rule.date.toString(Qt::ISODate).toStdString());
        EXPECT_TRUE(e.ours);
        // The match is by date and kind, because 2026-10-01 holds both a Season rule and a Holiday
        // rule.
        const auto same = std::find_if(rules.begin(), rules.end(), [&](const CalendarRule& r) {
            return r.date == e.rule.date && r.kind == e.rule.kind;
        });
        ASSERT_NE(same, rules.end());
        EXPECT_EQ(e.rule.end, same->end);
        EXPECT_EQ(e.rule.weekday, same->weekday);
        EXPECT_EQ(e.rule.timetable, same->timetable);
        EXPECT_EQ(e.rule.notext, same->notext);
        EXPECT_EQ(e.rule.nomusic, same->nomusic);
    }
}

}  // namespace
