// Published files under failures: whatever step fails (the temporary file cannot be made in a
// read-only folder, the disk fills during a write or the sync, the rename is refused), the old
// file stays byte for byte and the caller hears why.
#include "common/failuretext.h"
#include "common/filepublish.h"
#include "common/inifile.h"

#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/mount.h>

namespace {

using common::PublishStep;
using testsupport::InjectedFailure;
using testsupport::readFile;

// One injected failure: the name used for the test instance, the publish step that fails, the
// errno it fails with and the text failureText must give.
struct Failure {
    const char* name;
    PublishStep step;
    int code;
    const char* chinese;  // what the user is told
};

class PublishUnderFailure : public ::testing::TestWithParam<Failure> {};

// For each injected step the old file keeps every byte. Exactly one WriteFailed problem is
// reported, its detail contains the errno text, writeFailure holds that same detail, and
// failureText maps it to the expected text.
TEST_P(PublishUnderFailure, ThePreferencesStayAsTheyWereAndTheFailureIsReported) {
    const Failure& f = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setinfo.ini"));
    // A key the program does not know must survive too.
    const QByteArray before =
        "[System]\nOpendate=2026-12-13\nPwd=abc\n[Other]\nUnknownKey=keep me\n";
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(before);
    }
    std::vector<std::pair<common::IniFile::Problem, QString>> heard;
    common::IniFile ini(path, [&](common::IniFile::Problem p, const QString& detail) {
        heard.emplace_back(p, detail);
    });
    {
        // The failure is injected only inside this scope, so the write after it runs normally.
        const InjectedFailure failure(f.step, f.code);
        EXPECT_FALSE(ini.write(u"System", u"Opendate", u"2026-12-14"));
    }
    // The comparison covers the whole file, including the Other section the write never touched.
    EXPECT_EQ(readFile(path), before);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, common::IniFile::Problem::WriteFailed);
    EXPECT_TRUE(heard[0].second.contains(common::errorNumberText(f.code)))
        << heard[0].second.toStdString();
    EXPECT_EQ(ini.writeFailure(), heard[0].second);
    EXPECT_EQ(common::failureText(ini.writeFailure()), QString::fromUtf8(f.chinese));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("setinfo.ini")});
    // Once the disk has room again, the next write goes through and keeps every other key.
    EXPECT_TRUE(ini.write(u"System", u"Opendate", u"2026-12-14"));
    // The successful write also keeps the unknown key from the other section.
    EXPECT_EQ(ini.read(u"System", u"Opendate"), QStringLiteral("2026-12-14"));
    EXPECT_EQ(ini.read(u"Other", u"UnknownKey"), QStringLiteral("keep me"));
}

// One instance per failure, named by Failure::name. EDQUOT gives the same text as ENOSPC, and
// EPERM at rename gives the same text as EACCES at create.
INSTANTIATE_TEST_SUITE_P(
    Failures, PublishUnderFailure,
    ::testing::Values(Failure{"ReadOnlyFolder", PublishStep::Create, EROFS, "文件或文件夹是只读的"},
                      Failure{"NoPermission", PublishStep::Create, EACCES, "没有权限"},
                      Failure{"FullInWrite", PublishStep::Write, ENOSPC, "磁盘已满"},
                      Failure{"FullInSync", PublishStep::Sync, ENOSPC, "磁盘已满"},
                      Failure{"IoErrorInSync", PublishStep::Sync, EIO, "磁盘读写出错"},
                      Failure{"QuotaInSync", PublishStep::Sync, EDQUOT, "磁盘已满"},
                      Failure{"RenameRefused", PublishStep::Rename, EPERM, "没有权限"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return info.param.name; });

// writeFileWhole replaces a file with longer contents. A missing parent folder fails with the
// file-missing text. publishCompleted moves a finished part file over the target.
TEST(Publish, AWholeFileReplacesTheOldOneWithOrdinaryPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("录音 1.wav"));
    ASSERT_TRUE(common::writeFileWhole(path, "old"));
    ASSERT_TRUE(common::writeFileWhole(path, "new and longer"));
    EXPECT_EQ(readFile(path), "new and longer");
    // The mask comparison needs every kOrdinaryFile bit to be set and allows extra bits.
    EXPECT_EQ(QFile::permissions(path) & common::kOrdinaryFile, common::kOrdinaryFile);
    QString error;
    EXPECT_FALSE(
        common::writeFileWhole(dir.filePath(QStringLiteral("missing/x.wav")), "x", &error));
    EXPECT_EQ(common::failureText(error), QStringLiteral("文件不存在")) << error.toStdString();
    // A file completed by another writer is published the same way.
    const QString part = dir.filePath(QStringLiteral("copy.part"));
    ASSERT_TRUE(common::writeFileWhole(part, "copied"));
    {
        const InjectedFailure failure(PublishStep::Sync, ENOSPC);
        // The failed sync leaves the old target in place and the part file usable, since the next
        // call publishes it.
        EXPECT_FALSE(common::publishCompleted(part, path, &error));
    }
    EXPECT_EQ(readFile(path), "new and longer");
    EXPECT_TRUE(common::publishCompleted(part, path, &error));
    EXPECT_EQ(readFile(path), "copied");
}

// The same on a real file system that fills up or turns read-only: run by fullfilesystem.sh on
// a small tmpfs of its own (FULL_FS_DIR), skipped elsewhere.
TEST(FullFileSystem, ThePreferencesSurviveAFullAndAReadOnlyFileSystem) {
    const QString root = qEnvironmentVariable("FULL_FS_DIR");
    // Without FULL_FS_DIR the test is skipped rather than filling a shared disk.
    if (root.isEmpty()) GTEST_SKIP() << "needs a tmpfs of its own (fullfilesystem.sh)";
    const QString path = QDir(root).filePath(QStringLiteral("setinfo.ini"));
    const QByteArray before = "[System]\nOpendate=2026-12-13\n[Other]\nUnknownKey=keep me\n";
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Checking the byte count makes sure the starting file was written whole before the disk
        // fills.
        ASSERT_EQ(out.write(before), before.size());
    }
    std::vector<QString> heard;
    common::IniFile ini(path,
                        [&](common::IniFile::Problem, const QString& d) { heard.push_back(d); });
    // Full: a filler takes every free block.
    const QString filler = QDir(root).filePath(QStringLiteral("filler"));
    {
        QFile fill(filler);
        // Unbuffered makes each write reach the file system, so the loop ends at the first short
        // or failed write, when no free block is left.
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (fill.write(block) == block.size()) {
        }
    }
    EXPECT_FALSE(ini.write(u"System", u"Opendate", QString(200, QLatin1Char('9'))));
    EXPECT_EQ(readFile(path), before);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(common::failureText(heard[0]), QStringLiteral("磁盘已满")) << heard[0].toStdString();
    // The filler goes before the remount, so the next failure can only come from the read-only
    // mount.
    ASSERT_TRUE(QFile::remove(filler));
    // Read-only.
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(root).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                      nullptr),
              0);
    EXPECT_FALSE(ini.write(u"System", u"Opendate", u"2026-12-14"));
    EXPECT_EQ(readFile(path), before);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(common::failureText(heard[1]), QStringLiteral("文件或文件夹是只读的"))
        << heard[1].toStdString();
    // MS_REMOUNT without MS_RDONLY makes the file system writable again.
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(root).constData(), nullptr, MS_REMOUNT, nullptr),
              0);
    EXPECT_TRUE(ini.write(u"System", u"Opendate", u"2026-12-14"));
    EXPECT_EQ(ini.read(u"Other", u"UnknownKey"), QStringLiteral("keep me"));
    // Two failed writes and one good one leave no temporary file behind.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("setinfo.ini")});
}

// The engine's and the system's words become the user's.
TEST(FailureText, EngineAndSystemTextsInChinese) {
    // failureText picks its text from what the detail contains: database engine messages,
    // file-system messages with a path in front, and errno texts. A missing-table detail keeps the
    // table name, a detail already in Chinese comes back unchanged, and anything unrecognised
    // gives the unknown-error text.
    const struct {
        const char* detail;
        const char* chinese;
    } cases[] = {
        {"database or disk is full", "磁盘已满"},
        {"/x/setinfo.ini: No space left on device", "磁盘已满"},
        {"database is locked", "数据库被其他程序锁定"},
        {"attempt to write a readonly database", "文件或文件夹是只读的"},
        {"/x/setinfo.ini: read-only", "文件或文件夹是只读的"},
        {"cannot read /x/a.mbk: file is encrypted or is not a database", "文件不是本程序的数据库"},
        {"missing tables: holiday", "数据库缺少程序需要的表或字段：holiday"},
        {"no such table: sch_det", "数据库缺少程序需要的表或字段：sch_det"},
        {"database disk image is malformed", "文件已损坏"},
        {"damaged database", "文件已损坏"},
        {"/x/setinfo.ini: not a regular file", "不是普通文件"},
        {"/x/setinfo.ini: too large", "文件过大"},
        {"/x/setinfo.ini: Operation not permitted", "没有权限"},
        {"disk I/O error", "磁盘读写出错"},
        {"无法创建文件夹 /x", "无法创建文件夹 /x"},
        {"something nobody foresaw", "未知错误"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::failureText(QString::fromUtf8(c.detail)), QString::fromUtf8(c.chinese))
            << c.detail;
}

}  // namespace
