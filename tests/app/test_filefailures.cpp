// The whole program when its files fail under it: a full disk, a read-only folder, a damaged
// setinfo.ini while running, a pipe in the logs folder. The old files stay, the user is told in
// Chinese, nothing says "保存成功!" when nothing was saved, and nothing waits on a pipe.
#include "appfixture.h"

#include "common/filepublish.h"
#include "platform/trace/asrunlog.h"
#include "speaker/app/mainwindow.h"
#include "speaker/core/dm.h"
#include "speaker/log/asruntable.h"
#include "speaker/log/fasrunlog.h"
#include "tests/support/fifo.h"
#include "tests/support/files.h"
#include "tests/support/signalwait.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSlider>

#include <cerrno>

namespace {

using common::PublishStep;
using testsupport::InjectedFailure;
using testsupport::readFile;

class FileFailures : public AppTest {
protected:
    FileFailures() : AppTest(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0))) {}
    void SetUp() override { installDatabase(); }
    app::Tf_speaker& window() { return *windows->f_speaker; }
    QStringList texts() const {
        QStringList all;
        for (const auto& box : prompter.shown()) all << box.text;
        return all;
    }
};

struct Failure {
    const char* name;
    PublishStep step;
    int code;
    const char* chinese;
};

class PreferencesUnderFailure : public FileFailures,
                                public ::testing::WithParamInterface<Failure> {};

TEST_P(PreferencesUnderFailure, KeepTheOldFileAndSayWhyNothingWasSaved) {
    const Failure& f = GetParam();
    writeIni(QStringLiteral("[System]\nDefault_Voice=40\n[Mine]\nKeyOfAnotherProgram=1\n"));
    start();
    const QByteArray before = readFile(services.iniPath());
    prompter.clearShown();
    window().TrackBar5->setValue(75);
    {
        const InjectedFailure failure(f.step, f.code);
        window().saveSystemVolume();
    }
    EXPECT_EQ(readFile(services.iniPath()), before);
    EXPECT_FALSE(texts().contains(QStringLiteral("保存成功!"))) << texts().join('|').toStdString();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text,
              QStringLiteral("设置没有保存：") + QString::fromUtf8(f.chinese));
    const auto problems = trace.events(QStringLiteral("prefs.problem"));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].value(QStringLiteral("problem")).toString(),
              QStringLiteral("write-failed"));
    // The system's own words only in the trace; the status bar says it in Chinese.
    const QString detail = problems[0].value(QStringLiteral("detail")).toString();
    EXPECT_TRUE(detail.contains(common::errorNumberText(f.code))) << detail.toStdString();
    EXPECT_TRUE(window().statusText(3).endsWith(QString::fromUtf8(f.chinese)))
        << window().statusText(3).toStdString();
    EXPECT_FALSE(window().statusText(3).contains(common::errorNumberText(f.code)));
    // With room again the same button saves, keeping the other program's key.
    prompter.clearShown();
    window().saveSystemVolume();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_TRUE(readIni().contains(QStringLiteral("Default_Voice=75")));
    EXPECT_TRUE(readIni().contains(QStringLiteral("KeyOfAnotherProgram=1")));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PreferencesUnderFailure,
    ::testing::Values(Failure{"FullInWrite", PublishStep::Write, ENOSPC, "磁盘已满"},
                      Failure{"FullInSync", PublishStep::Sync, ENOSPC, "磁盘已满"},
                      Failure{"ReadOnlyFolder", PublishStep::Create, EROFS,
                              "文件或文件夹是只读的"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return info.param.name; });

// Another program writes garbage or a NUL into setinfo.ini while this one runs: the next write
// keeps the damaged file aside and says so, as a damaged file found at the start does.
TEST_F(FileFailures, DamageWhileRunningIsReportedAsAtTheStart) {
    const QByteArray damaged[] = {
        QByteArray("[System]\nPwd=abc\n\0\0\0Default_Voice=40\n", 34),
        QByteArray("[System]\nPwd=abc\n\x80\xff\xfe\xff garbage\n"),
    };
    testsupport::writeFile(services.iniPath(), damaged[0]);
    start();
    ASSERT_EQ(trace.events(QStringLiteral("prefs.problem")).size(), 1u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        testsupport::writeFile(services.iniPath(), damaged[i]);
        prompter.clearShown();
        window().saveSystemVolume();
        const auto problems = trace.events(QStringLiteral("prefs.problem"));
        ASSERT_EQ(problems.size(), size_t(i) + 2);
        EXPECT_EQ(problems.back().value(QStringLiteral("problem")).toString(),
                  QStringLiteral("damaged-kept"));
        EXPECT_EQ(readFile(services.iniPath() + QStringLiteral(".bad")), damaged[i]);
        EXPECT_TRUE(window().statusText(3).contains(QStringLiteral("setinfo.ini 已损坏")));
        // What could be read was saved with the new value.
        EXPECT_EQ(texts(), QStringList{QStringLiteral("保存成功!")});
        EXPECT_TRUE(readIni().contains(QStringLiteral("Pwd=abc")));
    }
}

// A backup that meets a full disk keeps the older backup of the day and says so in Chinese.
TEST_F(FileFailures, ABackupOnAFullDiskKeepsTheOlderOne) {
    start();
    window().backupData();
    const QString file = services.programFile(QStringLiteral("backup/draft20261214.mbk"));
    const QByteArray older = readFile(file);
    ASSERT_FALSE(older.isEmpty());
    ASSERT_TRUE(windows->DM->conn1().exec(QStringLiteral("delete from draft")));
    prompter.clearShown();
    {
        const InjectedFailure failure(PublishStep::Sync, ENOSPC);
        window().backupData();
    }
    EXPECT_EQ(readFile(file), older);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("数据备份失败：磁盘已满")});
    const auto failed = trace.events(QStringLiteral("backup.fail"));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0]
                    .value(QStringLiteral("detail"))
                    .toString()
                    .contains(common::errorNumberText(ENOSPC)));
    EXPECT_EQ(QDir(services.programFile(QStringLiteral("backup"))).entryList(QDir::Files),
              QStringList{QStringLiteral("draft20261214.mbk")});
}

// A pipe where today's log should be: the viewer says so at once instead of hanging a thread
// the program then waits for at exit.
TEST_F(FileFailures, TheLogViewerNeverWaitsOnAPipe) {
    const QString logs = services.programFile(QStringLiteral("logs"));
    ASSERT_TRUE(QDir().mkpath(logs));
    testsupport::FifoWatchdog fifo(platform::logFileOf(logs, QDate(2026, 12, 14)));
    ASSERT_TRUE(fifo.made());
    auto& w = start();
    auto* action = w.f_speaker->findChild<QAction*>(QStringLiteral("N_asrunlog"));
    auto* viewer = w.f_speaker->findChild<asrun::Fasrunlog*>(QStringLiteral("Fasrunlog"));
    ASSERT_TRUE(action && viewer);
    ASSERT_TRUE(waitForSignal(viewer, &asrun::Fasrunlog::loaded, 5000, [&] { action->trigger(); }));
    EXPECT_FALSE(fifo.fired()) << "the reading blocked on the pipe";
    EXPECT_EQ(viewer->table->lb_summary->text(),
              QStringLiteral("这一天的播出记录不能读取：不是普通文件"));
}

}  // namespace
