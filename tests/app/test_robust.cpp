// The whole program against bad files and settings: a folder or a pipe where setinfo.ini
// should be, a pipe for draft.dat, a database without the bell table, a damaged draft.dat
// at start-up with or without a backup to start from.
#include "appfixture.h"
#include "controls/ledfont.h"
#include "platform/store/database.h"
#include "sim/options.h"
#include "sim/rehearsal.h"
#include "speaker/app/mainwindow.h"
#include "speaker/core/dm.h"
#include "tests/support/fifo.h"
#include "tests/support/files.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Starts the fixture clock at 09:58:00, two minutes before the 10:00 bell, so the runs below cover
// the 10:00 and 10:10 bells.
class Robust : public AppTest {
protected:
    Robust() : AppTest(QDateTime(QDate(2026, 12, 14), QTime(9, 58, 0))) {}
    // Looks up the label StatusPanel<i> on the main window. The result is not checked for null, so
    // a missing panel crashes the test instead of failing it.
    QString statusPanel(int i) {
        return windows->f_speaker->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i))
            ->text();
    }
};

// A folder in place of setinfo.ini makes every write fail: the day is still rebuilt once,
// each bell starts once, and the failure is told once.
TEST_F(Robust, UnwritablePreferencesRingEachBellOnce) {
    installDatabase();
    // Makes a directory where the preferences file belongs, so every write to it fails while the
    // database works.
    ASSERT_TRUE(QDir().mkpath(services.iniPath()));
    QString error;
    auto options =
        sim::parseOptions({QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
                           QStringLiteral("2026-12-14 09:58:00"), QStringLiteral("--to"),
                           QStringLiteral("2026-12-14 10:20:00")},
                          &error);
    ASSERT_TRUE(options) << error.toStdString();
    std::vector<QJsonObject> events;
    ASSERT_EQ(sim::rehearse(*options, [&](const QJsonObject& e) { events.push_back(e); }), 0);
    QStringList starts;
    int dateChanges = 0, told = 0;
    for (const QJsonObject& e : events) {
        const QString ev = e.value(QStringLiteral("ev")).toString();
        if (ev == QLatin1String("bell.start"))
            starts << e.value(QStringLiteral("t")).toString().mid(11, 8) + ' ' +
                          e.value(QStringLiteral("name")).toString();
        // Each comparison adds one when true, so these count the date changes and the preference
        // problems reported.
        dateChanges += ev == QLatin1String("datechange");
        told += ev == QLatin1String("prefs.problem");
    }
    // 眼保健操 is open 10:00-10:05: a rebuild every minute would start it five times.
    EXPECT_EQ(starts, (QStringList{QStringLiteral("10:00:01 眼保健操"),
                                   QStringLiteral("10:10:01 上课铃")}));
    // The run stays within one day, so no date change is expected despite the failing writes.
    EXPECT_EQ(dateChanges, 0);
    EXPECT_EQ(told, 1);
}

TEST_F(Robust, PipesInPlaceOfTheProgramFilesEndTheStartWithAMessage) {
    // Each round wipes the folder and the shown messages. For setinfo.ini the database is
    // installed so only the pipe is wrong; for draft.dat the pipe itself takes the database's
    // place.
    for (const char* name : {"setinfo.ini", "draft.dat"}) {
        SCOPED_TRACE(name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        prompter.clearShown();
        if (QLatin1String(name) != QLatin1String("draft.dat")) installDatabase();
        testsupport::FifoWatchdog fifo(services.programFile(QString::fromLatin1(name)));
        ASSERT_TRUE(fifo.made());
        // createWindows returns nothing when the start fails, and exactly one message must name
        // the file as not a regular one.
        windows = app::createWindows(services);
        EXPECT_FALSE(windows);
        EXPECT_FALSE(fifo.fired()) << "the start blocked on the pipe";
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_TRUE(prompter.shown()[0].text.contains(QString::fromLatin1(name) +
                                                      QStringLiteral(" 不是普通文件")));
    }
}

TEST_F(Robust, DatabaseWithoutTheBellTableSaysWhatIsWrong) {
    installDatabase();
    {
        platform::ScriptedPrompter quiet;
        auto dm = core::DM::create(dir.path(), quiet);
        ASSERT_TRUE(dm);
        ASSERT_TRUE(dm->conn1().exec(QStringLiteral("DROP TABLE sch_det")));
    }
    start();
    const auto& shown = prompter.shown();
    ASSERT_EQ(shown.size(), 1u) << "one box, however often the bells are re-read";
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("draft.dat")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("定时铃声")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("备份")));
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("no such table")));
    // The status bar says it in Chinese; the engine's words are only in the trace.
    EXPECT_TRUE(statusPanel(3).contains(QStringLiteral("缺少程序需要的表或字段：sch_det")))
        << statusPanel(3).toStdString();
    EXPECT_FALSE(statusPanel(3).contains(QStringLiteral("no such table")));
    const auto errors = trace.events(QStringLiteral("db.error"));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].value(QStringLiteral("detail")).toString(),
              QStringLiteral("no such table: sch_det"));
    // The program runs on: the clock ticks, the other pages work.
    clock.advance(5000);
    EXPECT_EQ(windows->f_speaker->LED3->text(), QStringLiteral("05"));
}

// The file is opened read-write because setFileTime works on an open file. An ASSERT here only
// leaves this helper, not the calling test.
void setModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// One kind of damage: name also becomes the test's suffix, and apply changes draft.dat in place.
struct Damage {
    const char* name;
    std::function<void(const QString& path)> apply;
};

// Writes bytes at the given offset without truncating, so the file keeps its size when the range
// lies inside it.
void overwrite(const QString& path, qint64 at, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Opens the database through DM on the folder that holds path, so path must be that folder's
// draft.dat.
void dropTable(const QString& path, const char* table) {
    platform::ScriptedPrompter quiet;
    auto dm = core::DM::create(QFileInfo(path).path(), quiet);
    ASSERT_TRUE(dm);
    ASSERT_TRUE(dm->conn1().exec(QStringLiteral("DROP TABLE ") + QLatin1String(table)));
}

class DamagedDatabase : public Robust, public ::testing::WithParamInterface<Damage> {
protected:
    QString dataPath() { return services.programFile(QStringLiteral("draft.dat")); }
    QString backupPath(const char* name) {
        // programFile("backup/") already ends with a slash, so the name is appended directly.
        return services.programFile(QStringLiteral("backup/")) + QLatin1String(name);
    }
    // The shipped database as a backup made on `day`.
    void backupOf(const char* name, const QDateTime& when) {
        // Copies the installed database, so this must run after installDatabase and before the
        // damage.
        QDir().mkpath(services.programFile(QStringLiteral("backup")));
        ASSERT_TRUE(QFile::copy(dataPath(), backupPath(name)));
        setModified(backupPath(name), when);
    }
    void garbageBackup(const char* name, const QDateTime& when) {
        // 8192 'x' bytes cannot pass the restore checks, whatever modification time they get.
        testsupport::writeFile(backupPath(name), QByteArray(8192, 'x'));
        setModified(backupPath(name), when);
    }
};

// Nobody answers: after the wait the damaged file is set aside, the newest backup that passes
// the restore checks is put in its place, and the program starts and says so.
TEST_P(DamagedDatabase, AnUnansweredStartRecoversFromTheNewestGoodBackup) {
    installDatabase();
    const QDateTime day(QDate(2026, 12, 13), QTime(17, 0));
    // Two good backups a day apart and a garbage one an hour newer than both: the newest by time
    // fails the checks, so the newer good backup must be chosen.
    backupOf("draft20261212.mbk", day.addDays(-1));
    backupOf("draft20261213.mbk", day);
    garbageBackup("draft_newer_but_damaged.mbk", day.addSecs(3600));
    // The damage comes after the backups were copied, so they hold intact data. The damaged bytes
    // are kept to compare with the file set aside.
    GetParam().apply(dataPath());
    const QByteArray damaged = testsupport::readFile(dataPath());

    windows = app::createWindows(services);
    ASSERT_TRUE(windows);
    const auto& shown = prompter.shown();
    ASSERT_GE(shown.size(), 2u);
    // The first box is a question offering the backup; nobody answers, and the trace records the
    // answer as "timeout".
    EXPECT_EQ(shown[0].kind, platform::MessageKind::Question);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("数据连接失败!\n数据文件 draft.dat ")))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("draft20261213.mbk")));
    // None of the database engine's English words may reach the person at the screen.
    for (const char* english : {"database", "malformed", "table", "empty"})
        EXPECT_FALSE(shown[0].text.contains(QLatin1String(english))) << english;
    const auto messages = trace.events(QStringLiteral("message"));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].value(QStringLiteral("answer")).toString(), QStringLiteral("timeout"));

    // The damaged file is renamed with the start time of the fixture clock, date then time, and
    // keeps its bytes unchanged.
    const QString aside = dataPath() + QStringLiteral(".damaged-20261214-095800");
    EXPECT_EQ(testsupport::readFile(aside), damaged);
    const auto recovered = trace.events(QStringLiteral("db.recovered"));
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].value(QStringLiteral("file")).toString(),
              QFileInfo(backupPath("draft20261213.mbk")).absoluteFilePath());
    EXPECT_EQ(recovered[0].value(QStringLiteral("damaged")).toString(), aside);
    // After the restore, one notice and the status bar both say that a backup was used.
    ASSERT_EQ(prompter.notices().size(), 1u);
    EXPECT_TRUE(prompter.notices()[0].text.contains(QStringLiteral("已用备份")));
    EXPECT_TRUE(statusPanel(3).contains(QStringLiteral("已用备份")))
        << statusPanel(3).toStdString();
    // The restored data is in use: the shipped timetables are there.
    EXPECT_EQ(windows->f_speaker->Comb1->count(), 3);
}

// The name generator turns each Damage name into the test name, so a failure shows which damage it
// was.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedDatabase,
    ::testing::Values(Damage{"Garbage",
                             [](const QString& p) {
                                 // A file of the same size class as a small database, but with no
                                 // valid header.
                                 testsupport::writeFile(p, QByteArray(8192, 'z'));
                             }},
                      Damage{"Empty", [](const QString& p) { testsupport::writeFile(p, {}); }},
                      Damage{"Truncated",
                             [](const QString& p) {
                                 // Keeps only the first 1024 bytes, cutting the database off after
                                 // its start.
                                 testsupport::writeFile(p, testsupport::readFile(p).left(1024));
                             }},
                      Damage{"PageOverwritten",
                             [](const QString& p) {
                                 // Zeroes 2048 bytes from the middle of the file, leaving its size
                                 // unchanged.
                                 overwrite(p, testsupport::readFile(p).size() / 2,
                                           QByteArray(2048, '\0'));
                             }},
                      Damage{"TableMissing", [](const QString& p) { dropTable(p, "holiday"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a backup that passes the checks, or when the person at the screen declines, the
// start ends with the reason and the file stays as it was.
TEST_F(DamagedDatabase, WithoutAGoodBackupOrWhenDeclinedTheStartEndsAndTheFileStays) {
    // Without a good backup nothing is offered, so only one box appears; with a good backup the
    // queued "no" declines it.
    for (const bool withBackup : {false, true}) {
        SCOPED_TRACE(withBackup ? "declined" : "no good backup");
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        prompter.clearShown();
        installDatabase();
        if (withBackup) {
            backupOf("draft20261213.mbk", QDateTime(QDate(2026, 12, 13), QTime(17, 0)));
            prompter.queueAnswer(false);
        } else {
            garbageBackup("draft20261213.mbk", QDateTime(QDate(2026, 12, 13), QTime(17, 0)));
        }
        // The damage comes after the backup copy, so in the declined round the backup itself is
        // good.
        testsupport::writeFile(dataPath(), QByteArray(4096, 'z'));

        windows = app::createWindows(services);
        EXPECT_FALSE(windows);
        ASSERT_FALSE(prompter.shown().empty());
        const auto& last = prompter.shown().back();
        EXPECT_TRUE(last.text.startsWith(QStringLiteral("数据连接失败!\n数据文件 draft.dat ")));
        if (!withBackup) {
            EXPECT_EQ(prompter.shown().size(), 1u);
            EXPECT_TRUE(last.text.contains(QStringLiteral("没有可以还原的备份")));
        }
        // Neither way may the damaged file be changed or set aside.
        EXPECT_EQ(testsupport::readFile(dataPath()), QByteArray(4096, 'z'));
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("draft.dat.damaged-*")}),
                  QStringList());
    }
}

}  // namespace

namespace {

// Another program holds draft.dat locked across midnight: the day's lists are rebuilt without
// anything to wait for or to tell, and today's bells ring.
class LockedAtMidnight : public AppTest {
protected:
    // Starts two minutes before midnight, so advancing five minutes crosses into the next day.
    LockedAtMidnight() : AppTest(QDateTime(QDate(2026, 12, 14), QTime(23, 58, 0))) {}
};

TEST_F(LockedAtMidnight, TheDaysListsAreRebuiltWhileAnotherProgramHoldsTheLock) {
    installDatabase();
    start();
    // The row count before the lock, to compare with the rebuilt list after midnight.
    const int bellRows = windows->f_speaker->SGrid2->model()->rowCount();
    ASSERT_GT(bellRows, 0);
    // A second connection with an exclusive transaction holds the lock on draft.dat through
    // midnight.
    platform::Database other;
    ASSERT_TRUE(
        other.open(services.programFile(QStringLiteral("draft.dat")), QStringLiteral("482604")));
    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    prompter.clearShown();
    clock.advance(5 * 60 * 1000);
    EXPECT_EQ(trace.events(QStringLiteral("datechange")).size(), 1u);
    EXPECT_EQ(trace.events(QStringLiteral("db.error")).size(), 0u);
    // Any box shown while the lock is held fails the test and prints its text.
    for (const auto& box : prompter.shown()) ADD_FAILURE() << box.text.toStdString();
    EXPECT_EQ(windows->f_speaker->SGrid2->model()->rowCount(), bellRows);
    // Releases the lock before the fixture tears down.
    other.rollback();
}

}  // namespace
