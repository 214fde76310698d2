/*
 * Tests the backup and restore service against real keyed databases in a per-test temporary
 * directory. It covers file names built from dates, a snapshot backup taken while a second
 * connection holds an uncommitted insert, and the error report when the target folder cannot be
 * made. It also covers the checks that refuse an unsuitable restore source and a restore that
 * swaps data under an open connection. The fixture builds databases with makeDatabase and counts
 * draft rows either through an open connection or by opening a file with kKey.
 */
#include "platform/store/store.h"
#include "speaker/services/backup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("482604");
// The tables a restore source is checked for; the notables file below has only draft and is
// refused.
const QStringList kTables = {QStringLiteral("draft"), QStringLiteral("reminder")};

class BackupTest : public ::testing::Test {
protected:
    // Only joins the name onto the temporary directory; nested folders such as prog/backup are not
    // created here.
    QString path(const QString& name) const { return dir.filePath(name); }

    // A keyed database with our two tables and `rows` rows in draft.
    void makeDatabase(const QString& file, const QString& key, int rows) {
        platform::Database db;
        // An ASSERT failing here returns only from makeDatabase, so the calling test carries on
        // and its later checks fail instead.
        ASSERT_TRUE(db.create(file, key)) << db.errorText().toStdString();
        // Both CREATE statements go through one exec call, so exec is expected to run several
        // semicolon-separated statements.
        ASSERT_TRUE(
            db.exec(QStringLiteral("CREATE TABLE draft(id INTEGER PRIMARY KEY, title TEXT);"
                                   "CREATE TABLE reminder(id INTEGER PRIMARY KEY, remark TEXT);")));
        // Rows get titles plan 1 to plan N, so rows = 3 gives a draft count of 3.
        for (int i = 1; i <= rows; ++i)
            ASSERT_TRUE(
                db.exec(QStringLiteral("INSERT INTO draft(title) VALUES('plan %1')").arg(i)));
    }

    // Returns -1 when the statement cannot be prepared or yields no row, so a broken or foreign
    // database never reads as 0.
    static int rowCount(platform::Database& db) {
        platform::Statement st(db, QStringLiteral("SELECT count(*) FROM draft"));
        if (!st.ok() || st.step() != platform::StepResult::Row) return -1;
        return st.value(0).toInt();
    }

    // Opens its own connection with kKey on each call; a missing file or a file with another key
    // gives -1.
    static int rowCountOf(const QString& file) {
        platform::Database db;
        if (!db.open(file, kKey)) return -1;
        return rowCount(db);
    }

    // Built fresh for each test and removed with the fixture, so no test sees another's files.
    QTemporaryDir dir;
};

TEST_F(BackupTest, NamesFollowTheDate) {
    // The date is written as yyyyMMdd, and the safety name adds the time with zero padding, so
    // 9:05:07 becomes 090507.
    EXPECT_EQ(services::backupFileName(QDate(2015, 1, 3)), QStringLiteral("draft20150103.mbk"));
    EXPECT_EQ(services::safetyFileName(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7))),
              QStringLiteral("draft_before_restore_20261214_090507.mbk"));
}

TEST_F(BackupTest, SnapshotHoldsEveryCommittedRowWhileAnotherConnectionWrites) {
    makeDatabase(path(QStringLiteral("draft.dat")), kKey, 3);
    platform::Database live;
    ASSERT_TRUE(live.open(path(QStringLiteral("draft.dat")), kKey));
    platform::Database writer;
    ASSERT_TRUE(writer.open(path(QStringLiteral("draft.dat")), kKey));
    // writer keeps an open transaction holding a fourth row, which the backup through live must
    // leave out, hence the expected count of 3.
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.exec(QStringLiteral("INSERT INTO draft(title) VALUES('uncommitted')")));

    const QString folder = path(QStringLiteral("prog/backup"));  // parents are created too
    const services::CopyResult r =
        services::backupDatabase(live, kKey, folder, QStringLiteral("draft20261214.mbk"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The reported file is an absolute path inside the folder.
    EXPECT_EQ(r.file, QDir(folder).absoluteFilePath(QStringLiteral("draft20261214.mbk")));
    EXPECT_EQ(rowCountOf(r.file), 3);
    // An empty refusal means the fresh backup would be accepted as a restore source.
    EXPECT_TRUE(services::restoreRefusal(r.file, kKey, kTables).isEmpty());
    // Committing here lets the second backup of the same name see 4 rows.
    ASSERT_TRUE(writer.commit());

    // A second backup of the day replaces the first with the later data.
    const services::CopyResult again =
        services::backupDatabase(live, kKey, folder, QStringLiteral("draft20261214.mbk"));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(rowCountOf(again.file), 4);
    // Only one file is left, so a backup with an existing name overwrites it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList{QStringLiteral("draft20261214.mbk")});
}

TEST_F(BackupTest, BackupIntoAnUnwritableFolderSaysWhy) {
    makeDatabase(path(QStringLiteral("draft.dat")), kKey, 1);
    platform::Database live;
    ASSERT_TRUE(live.open(path(QStringLiteral("draft.dat")), kKey));
    // A file where the folder should be: neither root nor anyone else can create it.
    QFile blocker(path(QStringLiteral("backup")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // backup is a regular file, so backup/sub cannot be created and the call must fail with a
    // message.
    const services::CopyResult r = services::backupDatabase(
        live, kKey, path(QStringLiteral("backup/sub")), QStringLiteral("draft20261214.mbk"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST_F(BackupTest, RestoreRefusesWhatIsNotOurDatabase) {
    const QString text = path(QStringLiteral("text.mbk"));
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // Text bytes, so the file exists but is not a database.
    t.write("这不是数据库\n");
    t.close();
    const QString empty = path(QStringLiteral("empty.mbk"));
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    const QString otherKey = path(QStringLiteral("otherkey.mbk"));
    // A valid database under a different key, which must be refused when checked with kKey.
    makeDatabase(otherKey, QStringLiteral("secret"), 1);
    const QString noTables = path(QStringLiteral("notables.mbk"));
    {
        platform::Database db;
        ASSERT_TRUE(db.create(noTables, kKey));
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE draft(id INTEGER PRIMARY KEY)")));
    }
    // none.mbk is never created, covering a missing source; the path is streamed so a failure
    // names the case.
    for (const QString& file : {text, empty, otherKey, noTables, path(QStringLiteral("none.mbk"))})
        EXPECT_FALSE(services::restoreRefusal(file, kKey, kTables).isEmpty()) << file.toStdString();
    const QString good = path(QStringLiteral("good.mbk"));
    makeDatabase(good, kKey, 2);
    EXPECT_TRUE(services::restoreRefusal(good, kKey, kTables).isEmpty());
}

TEST_F(BackupTest, RestoreReplacesTheDataOfTheOpenConnectionAndKeepsASafetyCopy) {
    makeDatabase(path(QStringLiteral("draft.dat")), kKey, 5);
    makeDatabase(path(QStringLiteral("old.mbk")), kKey, 2);
    platform::Database live;
    ASSERT_TRUE(live.open(path(QStringLiteral("draft.dat")), kKey));
    // live stays open across the restore, yet it and a fresh connection must both see the restored
    // 2 rows.
    const services::CopyResult r =
        services::restoreDatabase(live, kKey, path(QStringLiteral("old.mbk")),
                                  path(QStringLiteral("backup")), QStringLiteral("safety.mbk"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(rowCount(live), 2);
    EXPECT_EQ(rowCountOf(path(QStringLiteral("draft.dat"))), 2);
    // The backup folder was never made by the test, so the restore creates it and keeps the
    // previous 5 rows there.
    EXPECT_EQ(rowCountOf(path(QStringLiteral("backup/safety.mbk"))), 5);
}

}  // namespace
