// The school calendar rehearsed: a make-up Sunday rings Monday's bells and reads Monday's
// plans; a special day rings another timetable and the next day returns, where a change of
// season switches the active timetable once.
#include "platform/store/database.h"
#include "sim/options.h"
#include "sim/rehearsal.h"
#include "speaker/core/dm.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test works on its own copy of draft.dat in a temporary folder. sql() edits that copy, and
// run() rehearses the folder between two times and gathers every emitted JSON event in order. of()
// and only() then pick events out by their "ev" name.
class CalendarRehearsal : public ::testing::Test {
protected:
    void SetUp() override {
        // The shipped draft.dat is copied rather than opened in place, so one test's inserts never
        // reach another. The copy is made owner read-write whatever the source's permissions,
        // since sql() and the rehearsal both write to it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"), path()));
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    }
    QString path() const { return dir.filePath(QStringLiteral("draft.dat")); }
    void sql(const QString& text) {
        // Each call opens a new connection, with the password derived by core::DM from the file's
        // connection string. The whole text goes to one exec, so several statements separated by
        // semicolons run together; a failure stops the test with the database's error text.
        platform::Database db;
        ASSERT_TRUE(
            db.open(path(), core::DM::databasePassword(core::DM::connectionString(path()))));
        ASSERT_TRUE(db.exec(text)) << db.errorText().toStdString();
    }
    std::vector<QJsonObject> run(const QString& from, const QString& to,
                                 const QStringList& script = {}) {
        QString error;
        const auto options = sim::parseOptions(
            QStringList{QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"), from,
                        QStringLiteral("--to"), to} +
                script,
            &error);
        // A parse failure is recorded without stopping the test: the event list comes back empty
        // and the later expectations fail with their own messages.
        EXPECT_TRUE(options) << error.toStdString();
        std::vector<QJsonObject> events;
        if (options) sim::rehearse(*options, [&](const QJsonObject& e) { events.push_back(e); });
        return events;
    }
    // "t name" of each event `ev`, with `field` as its name.
    static QStringList of(const std::vector<QJsonObject>& events, const char* ev,
                          const char* field) {
        QStringList out;
        // The "t" stamp is cut to its first 19 characters, date and time to the second. The field
        // goes through QVariant, so a number such as plan id 90 reads "90". For example, a bell
        // named 上课铃 at 08:00:01 gives "2026-12-20 08:00:01 上课铃".
        for (const auto& e : events)
            if (e.value(QStringLiteral("ev")).toString() == QLatin1String(ev))
                out << e.value(QStringLiteral("t")).toString().left(19) + QLatin1Char(' ') +
                           e.value(QLatin1String(field)).toVariant().toString();
        return out;
    }
    static std::vector<QJsonObject> only(const std::vector<QJsonObject>& events, const char* ev) {
        std::vector<QJsonObject> out;
        for (const auto& e : events)
            if (e.value(QStringLiteral("ev")).toString() == QLatin1String(ev)) out.push_back(e);
        return out;
    }

    // Removed with its contents when the fixture goes, so every test begins from an unedited copy.
    QTemporaryDir dir;
};

// Plan 90 has only its Monday column set to -1, so it plays on this Sunday only through the
// holiday row giving the date kind makeup and weekday 1.
TEST_F(CalendarRehearsal, AMakeUpSundayRingsMondaysBellsAndReadsMondaysPlans) {
    // A plan of Mondays only, and Sunday 2026-12-20 as a make-up day run as Monday.
    sql(QStringLiteral(
        "insert into draft (id, playtime, endtime, Monday, Tuesday, Wednesday, Thursday, Friday, "
        "Saturday, Sunday, txtplay, isstop, dumpplay, stoptime, txttimes, ttsvolume, "
        "musicvolume, rate, playmusic, musicended, textfileid) values "
        "(90, '08:05:00', '08:06:00', -1, 0, 0, 0, 0, 0, 0, -1, -1, 0, 10, 1, 95, 8, 0, 0, 0, 2);"
        "insert into holiday (\"date\", txt, mp3, remark, kind, weekday) values "
        "('2026-12-20', 0, 0, '补班', 'makeup', 1);"));
    const auto events =
        run(QStringLiteral("2026-12-20 07:59:00"), QStringLiteral("2026-12-20 08:07:00"));
    const auto days = only(events, "day");
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-20"));
    EXPECT_EQ(days[0].value(QStringLiteral("kind")).toString(), QStringLiteral("makeup"));
    // The weekday reported is the holiday row's 1, not the calendar's Sunday, which a normal day
    // reports as 7 in the window test below.
    EXPECT_EQ(days[0].value(QStringLiteral("weekday")).toInt(), 1);
    EXPECT_EQ(days[0].value(QStringLiteral("timetable")).toString(),
              QStringLiteral("夏季作息时间"));
    EXPECT_FALSE(days[0].value(QStringLiteral("notext")).toBool());
    // Event stamps show bells and plans one second after their set minute: the plan set for
    // 08:05:00 shows at 08:05:01.
    EXPECT_EQ(of(events, "bell.start", "name"),
              QStringList{QStringLiteral("2026-12-20 08:00:01 上课铃")});
    EXPECT_EQ(of(events, "plan.start", "id"),
              QStringList{QStringLiteral("2026-12-20 08:05:01 90")});
}

// The 15th is a special day run on 考试时间表, and the 16th carries a season change to 冬季作息时间. The
// rehearsal runs from 07:59 on the 15th past 09:00 on the 16th, crossing one midnight.
TEST_F(CalendarRehearsal, ASpecialDayRingsItsTimetableAndTheNextDayReturnsWithTheNewSeason) {
    sql(
        QStringLiteral("insert into holiday (\"date\", txt, mp3, remark, kind, scheduling) values "
                       "('2026-12-15', 0, 0, '期末考试', 'special', '考试时间表'),"
                       "('2026-12-16', 0, 0, '换季', 'season', '冬季作息时间');"));
    const auto events =
        run(QStringLiteral("2026-12-15 07:59:00"), QStringLiteral("2026-12-16 09:01:00"));
    QStringList days;
    for (const auto& d : only(events, "day"))
        days << d.value(QStringLiteral("date")).toString() + QLatin1Char(' ') +
                    d.value(QStringLiteral("kind")).toString() + QLatin1Char(' ') +
                    d.value(QStringLiteral("timetable")).toString();
    // The 16th reports kind normal: a season row changes the active timetable without making the
    // day itself special.
    EXPECT_EQ(days, (QStringList{QStringLiteral("2026-12-15 special 考试时间表"),
                                 QStringLiteral("2026-12-16 normal 冬季作息时间")}));
    QStringList switches;
    for (const auto& s : only(events, "timetable.switch"))
        switches << s.value(QStringLiteral("t")).toString().left(16) + QLatin1Char(' ') +
                        s.value(QStringLiteral("from")).toString() + QStringLiteral("→") +
                        s.value(QStringLiteral("to")).toString() + QLatin1Char(' ') +
                        s.value(QStringLiteral("reason")).toString();
    // The three switches come in this order. The special day replaces the summer timetable as soon
    // as the rehearsal starts. At midnight the season row first moves summer to winter. Then the
    // special day's end moves the exam timetable to winter too.
    EXPECT_EQ(switches,
              (QStringList{QStringLiteral("2026-12-15 07:59 夏季作息时间→考试时间表 special"),
                           QStringLiteral("2026-12-16 00:00 夏季作息时间→冬季作息时间 season"),
                           QStringLiteral("2026-12-16 00:00 考试时间表→冬季作息时间 special")}));
    const QStringList bells = of(events, "bell.start", "name");
    // 上课铃 appears only on the 16th, at 08:10:01 from the winter timetable, so the exam timetable
    // kept it silent on the 15th.
    EXPECT_EQ(bells.filter(QStringLiteral("上课铃")),
              QStringList{QStringLiteral("2026-12-16 08:10:01 上课铃")});
    // 开考铃 rings only on the 15th, although the rehearsal also covers 09:00 on the 16th.
    EXPECT_EQ(bells.filter(QStringLiteral("开考铃")),
              QStringList{QStringLiteral("2026-12-15 09:00:01 开考铃")});
    // The season change is stored in the rehearsal folder's setinfo.ini as the date it took
    // effect.
    QFile ini(dir.filePath(QStringLiteral("setinfo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Season=2026-12-16"))) << text.toStdString();
}

// On a special day the bell grid rings the day's timetable, not the selector's: an entry added to
// the selector's timetable leaves the day's bells as they are, one added to the day's timetable
// rings the same morning.
TEST_F(CalendarRehearsal, OnASpecialDayTheGridFollowsEditsOfTheDaysTimetableOnly) {
    sql(
        QStringLiteral("insert into holiday (\"date\", txt, mp3, remark, kind, scheduling) values "
                       "('2026-12-15', 0, 0, '期末考试', 'special', '考试时间表');"));
    const QString bell = QStringLiteral(SPEAKER_PROGRAM_DIR "/bells/tixing.wav");
    QStringList script;
    // Adds an entry NAME from START to END, every day, to the timetable open in the editor.
    auto addEntry = [&](const QString& at, const QString& name, const QString& start,
                        const QString& end) {
        // Every step of an entry shares the stamp `at` and runs in the order listed. The name and
        // times are set first, then btn_open takes the next queued --file answer. The weekday
        // boxes, Btn_add and Btn_close follow.
        script << QStringLiteral("--set") << at + QStringLiteral(" fschplaymp3.edit1=") + name
               << QStringLiteral("--set") << at + QStringLiteral(" fschplaymp3.TimeEdit1=") + start
               << QStringLiteral("--set") << at + QStringLiteral(" fschplaymp3.TimeEdit2=") + end
               << QStringLiteral("--do") << at + QStringLiteral(" fschplaymp3.btn_open")
               << QStringLiteral("--file") << bell;
        // CheckBox1 to CheckBox7 are all set, so the entry falls on every weekday, Tuesday the
        // 15th included.
        for (int day = 1; day <= 7; ++day)
            script << QStringLiteral("--set")
                   << at + QStringLiteral(" fschplaymp3.CheckBox%1=1").arg(day);
        script << QStringLiteral("--do") << at + QStringLiteral(" fschplaymp3.Btn_add")
               << QStringLiteral("--do") << at + QStringLiteral(" fschplaymp3.Btn_close");
    };
    // Btn_edit opens the editor on whichever timetable Comb1 holds at that moment. So 夏季新增 goes
    // into the summer timetable, and after Comb1 changes at 08:41, 考试新增 goes into the exam one.
    script << QStringLiteral("--do") << QStringLiteral("08:40:00 SpeedButton6")
           << QStringLiteral("--set") << QStringLiteral("08:40:01 Fscheduling.Comb1=夏季作息时间")
           << QStringLiteral("--do") << QStringLiteral("08:40:02 Fscheduling.Btn_edit");
    addEntry(QStringLiteral("08:40:03"), QStringLiteral("夏季新增"), QStringLiteral("08:50:00"),
             QStringLiteral("08:50:05"));
    script << QStringLiteral("--set") << QStringLiteral("08:41:00 Fscheduling.Comb1=考试时间表")
           << QStringLiteral("--do") << QStringLiteral("08:41:01 Fscheduling.Btn_edit");
    addEntry(QStringLiteral("08:41:02"), QStringLiteral("考试新增"), QStringLiteral("08:52:00"),
             QStringLiteral("08:52:05"));
    script << QStringLiteral("--do") << QStringLiteral("08:42:00 Fscheduling.Btn_close");
    const auto events =
        run(QStringLiteral("2026-12-15 08:39:00"), QStringLiteral("2026-12-15 09:01:00"), script);
    // 夏季新增 is absent although set for 08:50, while 考试新增 rings at 08:52:01 the same morning; 预备铃
    // and 开考铃 ring unchanged.
    EXPECT_EQ(of(events, "bell.start", "name"),
              (QStringList{QStringLiteral("2026-12-15 08:50:01 预备铃"),
                           QStringLiteral("2026-12-15 08:52:01 考试新增"),
                           QStringLiteral("2026-12-15 09:00:01 开考铃")}));
}

// At 07:50 of a Sunday the make-up day is entered in the calendar window: the 08:00 bell of
// Monday rings. A holiday calendar imported twice through the preview adds its dates once;
// a file that is not one changes nothing.
TEST_F(CalendarRehearsal, TheWindowMakesTodayAMakeUpDayAndImportsAFileOnce) {
    // The all-day event has an exclusive DTEND, so it covers 2027-01-01 to 01-03: three holidays.
    // The timed event on 01-09 is the one make-up day. Together they give the first import's "ok 3
    // 1 0 0".
    const QString ics = dir.filePath(QStringLiteral("holidays.ics"));
    {
        QFile file(ics);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
            "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270101\r\nDTEND;VALUE=DATE:20270104\r\n"
            "SUMMARY:元旦 休\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nDTSTART:20270109T090000\r\nDTEND:20270109T180000\r\n"
            "SUMMARY:元旦调休 上班\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    const QString bad = dir.filePath(QStringLiteral("bad.ics"));
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a calendar");
    }
    const QString exported = dir.filePath(QStringLiteral("out.ics"));
    // The four --file answers are taken in order by four file dialogs: the first two imports get
    // holidays.ics, the third gets bad.ics, and the export writes out.ics. Each combo index is the
    // weekday minus one: cbWeekday=0 gives weekday 1, and cbMakeupWeekday=4 gives Friday, 5.
    const QStringList script = {
        QStringLiteral("--do"),   QStringLiteral("07:50:00 N_calendar"),
        QStringLiteral("--set"),  QStringLiteral("07:50:01 Fcalendar.cbKind=1"),
        QStringLiteral("--set"),  QStringLiteral("07:50:02 Fcalendar.cbWeekday=0"),
        QStringLiteral("--do"),   QStringLiteral("07:50:03 Fcalendar.btnAdd"),
        QStringLiteral("--file"), ics,
        QStringLiteral("--file"), ics,
        QStringLiteral("--file"), bad,
        QStringLiteral("--file"), exported,
        QStringLiteral("--do"),   QStringLiteral("07:51:00 Fcalendar.btnImport"),
        QStringLiteral("--set"),  QStringLiteral("07:51:01 Fimportics.cbMakeupWeekday=4"),
        QStringLiteral("--do"),   QStringLiteral("07:51:02 Fimportics.btnOk"),
        QStringLiteral("--do"),   QStringLiteral("07:52:00 Fcalendar.btnImport"),
        QStringLiteral("--set"),  QStringLiteral("07:52:01 Fimportics.cbMakeupWeekday=4"),
        QStringLiteral("--do"),   QStringLiteral("07:52:02 Fimportics.btnOk"),
        QStringLiteral("--do"),   QStringLiteral("07:53:00 Fcalendar.btnImport"),
        QStringLiteral("--do"),   QStringLiteral("07:54:00 Fcalendar.btnExport")};
    const auto events =
        run(QStringLiteral("2026-12-20 07:49:00"), QStringLiteral("2026-12-20 08:01:00"), script);
    QStringList days;
    for (const auto& d : only(events, "day"))
        days << d.value(QStringLiteral("t")).toString().left(19) + QLatin1Char(' ') +
                    d.value(QStringLiteral("kind")).toString() + QLatin1Char(' ') +
                    QString::number(d.value(QStringLiteral("weekday")).toInt());
    // The day is rebuilt the moment btnAdd adds today: at 07:49:00 it is a normal Sunday (7), and
    // from 07:50:03 it is a make-up day run as Monday (1).
    EXPECT_EQ(days, (QStringList{QStringLiteral("2026-12-20 07:49:00 normal 7"),
                                 QStringLiteral("2026-12-20 07:50:03 makeup 1")}));
    EXPECT_EQ(of(events, "bell.start", "name"),
              QStringList{QStringLiteral("2026-12-20 08:00:01 上课铃")});
    QStringList imports;
    for (const auto& e : only(events, "calendar.import"))
        imports << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(e.value(QStringLiteral("result")).toString())
                       .arg(e.value(QStringLiteral("holidays")).toInt())
                       .arg(e.value(QStringLiteral("makeup")).toInt())
                       .arg(e.value(QStringLiteral("skipped")).toInt())
                       .arg(e.value(QStringLiteral("replaced")).toInt());
    // The second import of the same file is ok with every count at zero, so its dates are added
    // once. The bad file reports invalid and adds nothing.
    EXPECT_EQ(imports, (QStringList{QStringLiteral("ok 3 1 0 0"), QStringLiteral("ok 0 0 0 0"),
                                    QStringLiteral("invalid 0 0 0 0")}));
    const auto exports = only(events, "calendar.export");
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0].value(QStringLiteral("rules")).toInt(),
              4 + 1 + 4);  // shipped, ours, imported
    QFile out(exported);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray text = out.readAll();
    EXPECT_TRUE(text.contains("X-QUILLA-WEEKDAY:5"));  // the imported make-up day, as Friday
    EXPECT_TRUE(text.contains("BEGIN:VCALENDAR"));
}

}  // namespace
