// The data module: connection, shared datasets, the flags and the checks before a plan or a
// timetable entry is stored.
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "platform/prompter/prompter.h"
#include "platform/store/store.h"
#include "speaker/core/dm.h"

#ifdef SHIPPED_DRAFT_DAT

namespace {

// Expected warning texts, compared verbatim with what the prompter shows: kPlanFormat for
// malformed plan times, kPlanOrder for a start later than the end, kInterval for a zero, missing
// or negative repeat interval on an entry with txtplay set.
const QString kPlanFormat = QStringLiteral("开始时间或结束时间格式不对! 按ESC取消");
const QString kPlanOrder = QStringLiteral("开始时间不能大于结束时间! 按ESC取消");
const QString kInterval = QStringLiteral("重复播放时间间隔不能为 0 ! 按ESC取消");

// Returns an empty array when the file cannot be opened, so a missing file and an empty one read
// alike; DmRefuses pairs it with QFile::exists to tell them apart.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly on a QFile truncates, so an empty array leaves a zero-length file; the ASSERT_TRUE
// inside a void helper ends only this helper on failure, not the calling test.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Keeps only Warning-kind texts, in the order shown, so boxes of other kinds cannot disturb the
// list comparisons below.
QStringList warnings(const platform::ScriptedPrompter& p) {
    QStringList texts;
    for (const auto& box : p.shown())
        if (box.kind == platform::MessageKind::Warning) texts << box.text;
    return texts;
}

// A program folder holding a copy of the shipped database.
class DmTest : public ::testing::Test {
protected:
    // Each test works on its own copy of the shipped file in a fresh temporary folder, so posts
    // never reach the shipped copy; DM::create is given the folder, not the file, and finds
    // draft.dat inside it.
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(SHIPPED_DRAFT_DAT), dir.filePath("draft.dat")));
        // create returns null when it refuses the data (see DmRefuses), hence the ASSERT_NE before
        // any test dereferences dm.
        dm = core::DM::create(dir.path(), prompter);
        ASSERT_NE(dm, nullptr);
        // A separate connection opened with the database key reads what DM has really written, not
        // what a dataset holds in memory.
        ASSERT_TRUE(check.open(dir.filePath("draft.dat"), "482604"));
    }
    // Gives the first column of the first row, or an invalid QVariant when the query yields no
    // row; tests join several fields with || so one column carries a whole row.
    QVariant stored(const QString& sql) {
        platform::Statement st(check, sql);
        return st.step() == platform::StepResult::Row ? st.value(0) : QVariant();
    }
    // Members are destroyed in reverse order: check, then dm, then prompter, then dir, so both
    // connections close before the temporary folder goes, and DM is gone before the prompter it
    // was given.
    QTemporaryDir dir;
    platform::ScriptedPrompter prompter;
    std::unique_ptr<core::DM> dm;
    platform::Database check;  // a second connection, as another process would see the file
};

}  // namespace

// connectionString wraps the given path in the full connection text with an empty new-password
// entry; databasePassword pulls out only the quoted Database Password value, so it finds the key
// in that text.
TEST(DmConnection, ConnectionTextCarriesTheDatabasePassword) {
    const QString c = core::DM::connectionString("/opt/speaker/draft.dat");
    EXPECT_TRUE(c.startsWith(
        "Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=/opt/speaker/draft.dat;"
        "Mode=Share Deny None;Extended Properties=\"\";Jet OLEDB:System database=\"\";"));
    EXPECT_TRUE(c.endsWith("Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False"));
    EXPECT_TRUE(c.contains(";Jet OLEDB:New Database Password=\"\";"));
    EXPECT_EQ(core::DM::databasePassword(c), QString("482604"));
    // Only the New Database Password entry is present, so its quoted 9 is not taken and the result
    // is empty.
    EXPECT_EQ(core::DM::databasePassword("Jet OLEDB:New Database Password=\"9\";"), QString());
    // The first quoted value x;y belongs to another entry and is skipped; the semicolon inside the
    // quotes of 1;2 does not end the value.
    EXPECT_EQ(core::DM::databasePassword("a=\"x;y\";Jet OLEDB:Database Password=\"1;2\""),
              QString("1;2"));
}

// One damaged-file case: name becomes the test-name suffix, and make, when set, plants the file at
// the given path before DM::create runs.
struct BadData {
    const char* name;
    std::function<void(const QString& path)> make;  // null: no file at all
};

class DmRefuses : public ::testing::TestWithParam<BadData> {};

// For each case create must fail with exactly one warning and must not create, remove or change
// draft.dat; comparing existence and contents before and after checks all three.
TEST_P(DmRefuses, WarnsAndLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("draft.dat");
    if (GetParam().make) GetParam().make(path);
    const bool existed = QFile::exists(path);
    const QByteArray before = readAll(path);

    platform::ScriptedPrompter prompter;
    // The folder is passed with a trailing slash here, unlike SetUp, so create must accept both
    // spellings.
    EXPECT_EQ(core::DM::create(dir.path() + "/", prompter), nullptr);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].kind, platform::MessageKind::Warning);
    // The box's first line stays; the reason follows in Chinese.
    const QString& text = prompter.shown()[0].text;
    // The fixed first line is matched verbatim, including its newline; the reason after it is only
    // checked for naming the data file.
    EXPECT_TRUE(text.startsWith(QStringLiteral("数据连接失败!\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("数据文件 draft.dat"))) << text.toStdString();
    EXPECT_EQ(QFile::exists(path), existed);
    EXPECT_EQ(readAll(path), before);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, DmRefuses,
    ::testing::Values(
        BadData{"Missing", nullptr},
        BadData{"ZeroLength", [](const QString& p) { writeAll(p, {}); }},
        BadData{"RandomBytes",
                [](const QString& p) {
                    // Seeded with 99, so the 4096 bytes are the same on every run and a failure
                    // reproduces.
                    QByteArray bytes(4096, '\0');
                    QRandomGenerator gen(99);
                    for (auto& b : bytes) b = char(gen.bounded(256));
                    writeAll(p, bytes);
                }},
        BadData{"PlainSqlite",
                [](const QString& p) {
                    // A database with no key and a draft table: it opens as a database, yet create
                    // must still refuse it.
                    platform::Database db;
                    ASSERT_TRUE(db.create(p, QString()));
                    ASSERT_TRUE(db.exec("CREATE TABLE draft (id INTEGER PRIMARY KEY)"));
                }},
        BadData{"OtherKey",
                [](const QString& p) {
                    // A key other than the one SetUp opens the shipped copy with, so the file
                    // cannot be read with the expected key.
                    platform::Database db;
                    ASSERT_TRUE(db.create(p, "654321"));
                    ASSERT_TRUE(db.exec("CREATE TABLE draft (id INTEGER PRIMARY KEY)"));
                }},
        BadData{"KeyedWithoutOurTables",
                [](const QString& p) {
                    // The expected key, but none of the tables the datasets query, so opening them
                    // fails.
                    platform::Database db;
                    ASSERT_TRUE(db.create(p, "482604"));
                    ASSERT_TRUE(db.exec("CREATE TABLE other (id INTEGER PRIMARY KEY)"));
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// A fresh DM shows no prompt; each listed dataset is open with the row count of the shipped file,
// while the four working datasets stay closed until a test gives them SQL.
TEST_F(DmTest, OpensTheSharedDatasets) {
    EXPECT_EQ(dm->objectName(), QString("DM"));
    EXPECT_TRUE(prompter.shown().empty());
    const struct {
        core::Dataset& ds;
        const char* name;
        int rows;
    } cases[] = {
        {dm->Q_telltime(), "Q_telltime", 48}, {dm->Q_history(), "Q_history", 0},
        {dm->Q_textfile(), "Q_textfile", 7},  {dm->Q_draft(), "Q_draft", 9},
        {dm->Q_filelist(), "Q_filelist", 3},  {dm->Q_holiday(), "Q_holiday", 4},
        {dm->Q_reminder(), "Q_reminder", 11}, {dm->Q_scheduling(), "Q_scheduling", 3},
        {dm->Q_sch_det(), "Q_sch_det", 3},    {dm->q_delaytime(), "q_delaytime", 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.ds.objectName(), QString(c.name));
        EXPECT_TRUE(c.ds.isOpen()) << c.name;
        EXPECT_EQ(c.ds.recordCount(), c.rows) << c.name;
    }
    // Q_mp3 and Q_tmptime are opened in the tests below only after setSql and setParam.
    for (core::Dataset* ds : {&dm->q_tmp(), &dm->ADOQuery1(), &dm->Q_mp3(), &dm->Q_tmptime()})
        EXPECT_FALSE(ds->isOpen()) << ds->objectName().toStdString();
    // Plans in start order, with the title of their text.
    EXPECT_EQ(dm->Q_draft().field("id").toInt(), 2);
    EXPECT_EQ(dm->Q_draft().field("title").toString(), QStringLiteral("营业准备词"));
    // Names sort by their character codes: 冬 before 夏 before 考.
    EXPECT_EQ(dm->Q_sch_det().field("scheduling").toString(), QStringLiteral("冬季作息时间"));
    // fieldNames lists id as the first column of q_delaytime; Q_textfile is asked for ID in
    // capitals.
    EXPECT_EQ(dm->q_delaytime().fieldNames().at(0), QString("id"));
    EXPECT_TRUE(dm->Q_textfile().hasField("ID"));
}

// Every case edits plan 3, stored as 10:00:00-10:30:00; post must fail with one warning and leave
// that row as stored. Format cases cover a one-digit hour, hour 24, minute 60, a time without
// seconds and an empty start; the last case shows that blanks around a time are removed and the
// times compared, giving the order warning, not the format one.
TEST_F(DmTest, RefusedPlanTimesAreNeverStored) {
    const struct {
        const char* start;
        const char* end;
        QString warning;
    } cases[] = {
        {"8:00:00", "09:00:00", kPlanFormat},   {"24:00:00", "24:10:00", kPlanFormat},
        {"10:60:00", "11:00:00", kPlanFormat},  {"07:00:00", "7:30", kPlanFormat},
        {"", "08:00:00", kPlanFormat},          {"10:00:00", "09:59:59", kPlanOrder},
        {" 10:00:00", "09:59:59 ", kPlanOrder},
    };
    core::Dataset& plans = dm->Q_draft();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end);
        // Clears the list so it holds only this case's warning.
        prompter.clearShown();
        // Returns to plan 3 every time, since the previous case ended with a cancel or a rollback.
        ASSERT_TRUE(plans.locate("id", 3));
        plans.setField("playtime", QString(c.start));
        plans.setField("endtime", QString(c.end));
        EXPECT_FALSE(plans.post());
        EXPECT_EQ(warnings(prompter), QStringList{c.warning});
        EXPECT_EQ(stored("select playtime||'-'||endtime from draft where id=3").toString(),
                  QString("10:00:00-10:30:00"));
        if (c.warning == kPlanOrder) {
            // The order error rolls the edit back.
            EXPECT_EQ(plans.state(), core::Dataset::State::Browse);
            EXPECT_EQ(plans.field("playtime").toString(), QString("10:00:00"));
        } else {
            // A malformed time keeps the row in edit state for the user to correct.
            EXPECT_EQ(plans.state(), core::Dataset::State::Edit);
            // Dropping the malformed edit returns the dataset to Browse for the next locate.
            plans.cancel();
        }
    }
}

// A new plan for text 6: blanks around the start are removed, equal start and end pass, a negative
// stoptime is stored as 0, and isstop, though set false, is stored as -1, the value true is stored
// as.
TEST_F(DmTest, AcceptedPlanIsStoredWithItsAdjustments) {
    core::Dataset& plans = dm->Q_draft();
    ASSERT_TRUE(plans.append());
    plans.setField("textfileid", 6);
    plans.setField("playtime", QString(" 08:00:00 "));
    plans.setField("endtime", QString("08:00:00"));  // equal times are allowed
    plans.setField("txtplay", true);
    plans.setField("dumpplay", true);
    plans.setField("isstop", false);
    plans.setField("stoptime", -5);
    ASSERT_TRUE(plans.post()) << warnings(prompter).join(',').toStdString();
    EXPECT_TRUE(prompter.shown().empty());
    // id 60 is the next key the shipped file gives; title is filled from text 6 once the row is
    // posted.
    const int id = plans.field("id").toInt();
    EXPECT_EQ(id, 60);
    EXPECT_EQ(plans.field("title").toString(), QStringLiteral("电影院入场"));
    EXPECT_EQ(stored(QString("select playtime||'|'||endtime||'|'||stoptime||'|'||isstop "
                             "from draft where id=%1")
                         .arg(id))
                  .toString(),
              QString("08:00:00|08:00:00|0|-1"));
}

// Q_mp3 loads one named timetable through mp3Sql and its parameter aa, and the first of its 10
// entries is edited. With txtplay set, an interval of 0, null or -3 is refused with kInterval and
// the edit stays open; with txtplay off, 0 passes, and 15 passes with it on.
TEST_F(DmTest, TimetableEntryNeedsARepeatInterval) {
    core::Dataset& entries = dm->Q_mp3();
    entries.setSql(core::DM::mp3Sql);
    entries.setParam("aa", QStringLiteral("夏季作息时间"));
    ASSERT_TRUE(entries.open());
    ASSERT_EQ(entries.recordCount(), 10);
    EXPECT_EQ(entries.field("name").toString(), QStringLiteral("起床号"));
    const int id = entries.field("id").toInt();

    const struct {
        QVariant stoptime;
        bool txtplay;
        bool accepted;
    } cases[] = {
        {QVariant(0), true, false}, {QVariant(), true, false},  {QVariant(-3), true, false},
        {QVariant(0), false, true}, {QVariant(15), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stoptime.toString().toStdString() + (c.txtplay ? " text" : ""));
        prompter.clearShown();
        // Back to the same entry each round, since a refused case ended in cancel.
        ASSERT_TRUE(entries.locate("id", id));
        entries.setField("txtplay", c.txtplay);
        entries.setField("dumpplay", true);
        entries.setField("isstop", false);
        entries.setField("stoptime", c.stoptime);
        EXPECT_EQ(entries.post(), c.accepted);
        const QString row =
            stored(QString("select txtplay||'|'||ifnull(stoptime,'null')||'|'||isstop from "
                           "sch_det where id=%1")
                       .arg(id))
                .toString();
        if (c.accepted) {
            EXPECT_TRUE(prompter.shown().empty());
            // Booleans are stored as -1 for true and 0 for false; isstop set false still comes
            // back as -1.
            EXPECT_EQ(row, QString("%1|%2|-1").arg(c.txtplay ? -1 : 0).arg(c.stoptime.toInt()));
        } else {
            EXPECT_EQ(warnings(prompter), QStringList{kInterval});
            EXPECT_EQ(entries.state(), core::Dataset::State::Edit);
            EXPECT_TRUE(row.endsWith("|-1"));  // nothing of the refused edit was written
            entries.cancel();
        }
    }
    // The entry check also refuses reversed times and rolls the edit back.
    prompter.clearShown();
    ASSERT_TRUE(entries.locate("id", id));
    // The stored end of this entry is 06:33:00, and 06:00:00 falls before its start, so the check
    // reports order rather than format.
    entries.setField("endtime", QString("06:00:00"));
    EXPECT_FALSE(entries.post());
    EXPECT_EQ(warnings(prompter), QStringList{kPlanOrder});
    EXPECT_EQ(entries.state(), core::Dataset::State::Browse);
    EXPECT_EQ(stored(QString("select endtime from sch_det where id=%1").arg(id)).toString(),
              QString("06:33:00"));
}

// datachanged is set by an edit, a cursor move or an open on Q_draft and Q_mp3, telltimechanged by
// a move on Q_telltime or Q_textfile, and tmpmodified by an edit or a removal on Q_tmptime. The
// test clears each flag first, so only the step under it can set it.
TEST_F(DmTest, FlagsFollowTheirDatasets) {
    dm->datachanged = false;
    dm->Q_draft().setField("ttsvolume", 50);
    EXPECT_TRUE(dm->datachanged);
    // Drops the unposted volume change so the cursor can move in Browse state.
    dm->Q_draft().cancel();

    dm->datachanged = false;
    dm->Q_draft().next();  // a move counts as a change
    EXPECT_TRUE(dm->datachanged);

    dm->datachanged = false;
    dm->Q_mp3().setSql(core::DM::mp3Sql);
    dm->Q_mp3().setParam("aa", QStringLiteral("考试时间表"));
    dm->Q_mp3().open();
    EXPECT_TRUE(dm->datachanged);

    dm->telltimechanged = false;
    dm->datachanged = false;
    ASSERT_TRUE(dm->Q_telltime().locate("stime", QString("08:00:00")));
    EXPECT_TRUE(dm->telltimechanged);
    ASSERT_TRUE(dm->Q_telltime().setField("isplay", true));
    ASSERT_TRUE(dm->Q_telltime().post());
    // A post on Q_telltime leaves datachanged alone; that flag follows other datasets.
    EXPECT_FALSE(dm->datachanged);
    EXPECT_EQ(stored("select isplay from telltime where stime='08:00:00'").toInt(), -1);

    dm->telltimechanged = false;
    dm->Q_textfile().next();
    EXPECT_TRUE(dm->telltimechanged);

    // Q_tmptime opens the same timetable query as Q_mp3, but its post and remove only mark
    // tmpmodified: the database keeps its four rows for that timetable and no 08:57:00 entry.
    core::Dataset& tmp = dm->Q_tmptime();
    tmp.setSql(core::DM::mp3Sql);
    tmp.setParam("aa", QStringLiteral("考试时间表"));
    ASSERT_TRUE(tmp.open());
    dm->tmpmodified = false;
    tmp.setField("playtime", QString("08:57:00"));
    EXPECT_TRUE(dm->tmpmodified);
    ASSERT_TRUE(tmp.post());
    dm->tmpmodified = false;
    ASSERT_TRUE(tmp.remove());
    EXPECT_TRUE(dm->tmpmodified);
    // The working copy never writes back.
    EXPECT_EQ(stored("select count(*) from sch_det where playtime='08:57:00'").toInt(), 0);
    EXPECT_EQ(stored("select count(*) from sch_det where scheduling='考试时间表'").toInt(), 4);
}

#endif

// query_only makes this connection refuse writes whatever the file permissions, so the result is
// the same when run as the superuser. Two refused posts emit problem twice, each with the detail,
// while the prompter shows one box that names the file and does not carry the raw readonly text.
TEST_F(DmTest, ReadOnlyDatabaseSaysWhatIsWrongInChinese) {
    // Writes refused as on a read-only file or medium, whoever runs the test.
    ASSERT_TRUE(dm->conn1().exec(QStringLiteral("PRAGMA query_only=1")));
    // The first argument of problem is ignored; only the detail is collected.
    QStringList details;
    QObject::connect(dm.get(), &core::DM::problem,
                     [&](const QString&, const QString& detail) { details << detail; });
    core::Dataset& holidays = dm->Q_holiday();
    // A second attempt shows that a repeated failure adds a detail but no further box.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(holidays.append());
        holidays.setField("date", QDate(2026, 12, 25));
        EXPECT_FALSE(holidays.post());
        holidays.cancel();
    }
    ASSERT_EQ(details.size(), 2);
    EXPECT_TRUE(details[0].contains("readonly")) << details[0].toStdString();
    ASSERT_EQ(prompter.shown().size(), 1u);  // the box once; the detail each time
    const QString text = prompter.shown()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("draft.dat"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("只读")));
    EXPECT_FALSE(text.contains(QStringLiteral("readonly")));
}
