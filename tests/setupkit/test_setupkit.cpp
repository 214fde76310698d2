// The installer's parts on small payloads made here: files written byte for byte with their
// executable bits, the folders of an installation, the user's data kept or set aside, the
// launchers' Exec lines, and the window's questions with scripted answers.

#include "common/paths.h"
#include "platform/clock/virtualclock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "setupkit/form1.h"
#include "setupkit/installer.h"
#include "setupkit/launchers.h"
#include "setupkit/payload.h"
#include "tests/support/files.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace setupkit;

using testsupport::writeFile;

// Sources in a folder of their own, packed into an archive after a stand-in program.
struct Packed {
    // Holds the sources and the archive, so both are removed with the struct.
    QTemporaryDir dir;
    std::vector<PayloadSource> sources;
    QString archive;
    // Empty when the archive could not be opened; tests assert on it before use.
    std::optional<Payload> payload;

    // Writes four sources, then an archive made of placeholder bytes followed by writePayload's
    // output, then opens it. Failures here are only EXPECTs, so each test asserts on payload
    // itself.
    Packed() {
        // Larger than one chunk, and not compressible, so several chunks are checked.
        QByteArray program(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        // A linear congruential generator, keeping the top byte of each state, yields bytes that
        // do not compress. The fixed seed gives the same bytes on every run.
        quint32 x = 12345;
        for (char& c : program) c = char((x = x * 1103515245u + 12345u) >> 24);
        add(QStringLiteral("speaker"), program, true);
        add(QStringLiteral("draft.dat"), "initial database");
        add(QStringLiteral("bells/上课 铃.wav"), "RIFF bell");
        // A zero-length file covers the empty case in writing and checking.
        add(QStringLiteral("empty.txt"), "");
        archive = dir.filePath(QStringLiteral("setupkit"));
        QFile out(archive);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("stand-in for the installer's program");
        QString error;
        EXPECT_TRUE(writePayload(out, sources, 6, &error)) << error.toStdString();
        out.close();
        payload = Payload::open(archive, &error);
        EXPECT_TRUE(payload) << error.toStdString();
    }
    // Writes bytes under src/ with the given executable bit, and records the source file with its
    // path inside the payload.
    void add(const QString& path, const QByteArray& bytes, bool executable = false) {
        const QString source = dir.filePath(QStringLiteral("src/") + path);
        writeFile(source, bytes, executable);
        sources.push_back({source, path});
    }
};

TEST(SetupkitPayload, EveryFileIsWrittenByteForByteWithItsExecutableBitAndTheFolders) {
    Packed packed;
    ASSERT_TRUE(packed.payload);
    QTemporaryDir root;
    // Neither parent of the target exists yet, so install must create them.
    const QString target = root.filePath(QStringLiteral("装 Quilla/a b"));  // missing parents
    std::vector<qint64> progress;
    // As the later tests show, the second option chooses whether the user's files are set aside,
    // and the third names their backups.
    const InstallResult r =
        install(*packed.payload, {target, false, QStringLiteral("x")},
                [&](qint64 done, qint64, const QString&) { progress.push_back(done); });
    ASSERT_TRUE(r.ok) << r.failed.toStdString() << ": " << r.reason.toStdString();
    for (const PayloadSource& s : packed.sources) {
        const QString installed = QDir(target).filePath(s.path);
        EXPECT_EQ(testsupport::contentsOf(installed), testsupport::contentsOf(s.source))
            << s.path.toStdString();
        EXPECT_EQ(QFileInfo(installed).isExecutable(), QFileInfo(s.source).isExecutable())
            << s.path.toStdString();
    }
    // Into an empty target, every source is reported as written.
    EXPECT_EQ(r.written.size(), qsizetype(packed.sources.size()));
    for (const QString& folder : common::installationFolders())
        EXPECT_TRUE(QFileInfo(QDir(target).filePath(folder)).isDir()) << folder.toStdString();
    // No hidden files may be left in the target, such as the temporary files used while writing.
    EXPECT_TRUE(
        QDir(target).entryList({QStringLiteral(".*")}, QDir::Hidden | QDir::Files).isEmpty());
    // The last progress report must equal the payload's total size.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), packed.payload->totalSize());
}

TEST(SetupkitPayload, ADamagedArchiveIsRefusedAndNothingLandsUnderTheName) {
    Packed packed;
    // Flip a byte inside the program's data: its checksum no longer matches.
    QFile f(packed.archive);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(100);
    f.write("\x01\x02\x03", 3);
    f.close();
    QString error;
    const auto payload = Payload::open(packed.archive, &error);
    ASSERT_TRUE(payload);
    QTemporaryDir root;
    const InstallResult r = install(*payload, {root.path(), false, QString()}, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failed, QStringLiteral("speaker"));
    // The damaged file is not left in the target under its name, not even in part.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("speaker"))));
    // A file without an archive is refused when opened.
    EXPECT_FALSE(Payload::open(packed.sources[1].source, &error));
}

TEST(SetupkitPayload, ASecondInstallationKeepsTheUsersDataUnlessAskedAndThenSetsItAside) {
    Packed packed;
    QTemporaryDir root;
    const QDir t(root.path());
    // A first installation into the empty folder, before the user's changes below.
    ASSERT_TRUE(install(*packed.payload, {root.path(), false, QString()}, {}).ok);
    writeFile(t.filePath(QStringLiteral("draft.dat")), "the user's plans");
    writeFile(t.filePath(QStringLiteral("setinfo.ini")), "[System]\nuser=1\n");
    writeFile(t.filePath(QStringLiteral("backup/draft-old.dat")), "an older backup");

    // With the second option false, the user's draft.dat and setinfo.ini stay as they are; they
    // are listed as kept and not as written.
    InstallResult r = install(*packed.payload, {root.path(), false, QStringLiteral("s1")}, {});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(testsupport::contentsOf(t.filePath(QStringLiteral("draft.dat"))), "the user's plans");
    EXPECT_EQ(testsupport::contentsOf(t.filePath(QStringLiteral("setinfo.ini"))),
              "[System]\nuser=1\n");
    EXPECT_TRUE(r.kept.contains(QStringLiteral("draft.dat")));
    EXPECT_TRUE(r.kept.contains(QStringLiteral("setinfo.ini")));
    EXPECT_FALSE(r.written.contains(QStringLiteral("draft.dat")));

    // With true, the payload's draft.dat replaces the user's and setinfo.ini is removed. Both old
    // files move to backup/ with the suffix s2 placed before the extension, and the older backup
    // stays.
    r = install(*packed.payload, {root.path(), true, QStringLiteral("s2")}, {});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(testsupport::contentsOf(t.filePath(QStringLiteral("draft.dat"))), "initial database");
    EXPECT_FALSE(QFileInfo::exists(t.filePath(QStringLiteral("setinfo.ini"))));
    EXPECT_EQ(testsupport::contentsOf(t.filePath(QStringLiteral("backup/draft-s2.dat"))),
              "the user's plans");
    EXPECT_EQ(testsupport::contentsOf(t.filePath(QStringLiteral("backup/setinfo-s2.ini"))),
              "[System]\nuser=1\n");
    EXPECT_EQ(testsupport::contentsOf(t.filePath(QStringLiteral("backup/draft-old.dat"))),
              "an older backup");
}

TEST(SetupkitPayload, AFileInTheWayStopsThereAndListsWhatWasWritten) {
    Packed packed;
    QTemporaryDir root;
    // A plain file named bells sits where the folder for bells/上课 铃.wav must go.
    writeFile(root.filePath(QStringLiteral("bells")), "a file where the folder belongs");
    const InstallResult r = install(*packed.payload, {root.path(), false, QString()}, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failed, QStringLiteral("bells"));
    // Installation stops at bells, and written lists what came before it in payload order:
    // speaker, then draft.dat.
    EXPECT_EQ(r.written, QStringList({QStringLiteral("speaker"), QStringLiteral("draft.dat")}));
}

TEST(SetupkitLaunchers, ExecArgumentsAreQuotedAsTheDesktopEntryFormatWants) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/home/u/Quilla/speaker", R"("/home/u/Quilla/speaker")"},
        {"/home/u/我的 程序/speaker", R"("/home/u/我的 程序/speaker")"},
        {R"(/a"b/speaker)", R"("/a\\"b/speaker")"},
        {"/a`b$c/speaker", R"("/a\\`b\\$c/speaker")"},
        {R"(/a\b/speaker)", R"("/a\\\\b/speaker")"},
        {"/100%/speaker", R"("/100%%/speaker")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(execArgument(QString::fromUtf8(c.path)).toStdString(), c.exec) << c.path;
    // The launcher's Exec line is quoted, while its Path and Icon lines take the folder unquoted.
    const QString text = launcherText(QStringLiteral("/opt/我的 Quilla"));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/我的 Quilla/speaker\"\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nPath=/opt/我的 Quilla\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=/opt/我的 Quilla/quilla.svg\n")));
}

// HOME and the XDG folders pointed at a temporary folder for the scope.
class PrivateHome {
public:
    // Records for each variable whether it was set and its value, then points it into the
    // temporary folder and creates the desktop folder.
    PrivateHome() {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home() + QStringLiteral("/.config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home() + QStringLiteral("/.local/share")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dir_.filePath(QStringLiteral("system"))));
        QDir().mkpath(desktop());
    }
    // Restores each set variable and unsets each one that was not set, so a variable that was set
    // but empty comes back set.
    ~PrivateHome() {
        for (const Saved& s : saved_) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    QString home() const { return dir_.filePath(QStringLiteral("home")); }
    QString desktop() const { return home() + QStringLiteral("/Desktop"); }
    // Where the menu launcher goes: the user's, or the system's for the superuser.
    QString applications() const {
        // Decided by the effective user id, matching where the installer is expected to put the
        // menu entry outside the home folder.
        return ::geteuid() == 0 ? dir_.filePath(QStringLiteral("system/applications"))
                                : home() + QStringLiteral("/.local/share/applications");
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir dir_;
    std::vector<Saved> saved_;
};

// Members are built in declaration order, so the payload exists before form takes it, and clock
// exists before trace.
struct Window {
    Packed packed;
    PrivateHome home;
    platform::VirtualClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 0))};
    platform::Trace trace{clock};
    platform::ScriptedPrompter prompter;
    TForm1 form{packed.payload, prompter, &trace};
    QStringList started;
    QString captionWhileInstalling;

    Window() {
        // Replaces the program start so that a finished installation records the program's path
        // instead of launching it.
        form.startProgram = [this](const QString& program, const QString&) {
            started << program;
            return true;
        };
    }
    // Presses 安装 and waits for the installation, if one starts.
    bool installInto(const QString& target) {
        form.edtpath->setText(target);
        QSignalSpy finished(&form, &TForm1::finished);
        form.btnnextClick();
        if (!form.busy()) return false;
        captionWhileInstalling = form.windowTitle();
        return finished.wait(30000) && finished.first().first().toBool();
    }
    // The text of every box the prompter showed, in order.
    QStringList texts() const {
        QStringList t;
        for (const auto& box : prompter.shown()) t << box.text;
        return t;
    }
};

TEST(SetupkitWindow, InstallsWithLaunchersThenStartsTheProgramAndLeavesWithoutAsking) {
    Window w;
    const QString target = w.home.path(QStringLiteral("目标 folder"));
    ASSERT_TRUE(w.installInto(target));
    EXPECT_EQ(w.captionWhileInstalling, QStringLiteral("Quilla安装程序..正在安装"));
    EXPECT_EQ(w.form.windowTitle(), QStringLiteral("Quilla安装程序..安装完成"));
    // After a successful installation, the install button is hidden.
    EXPECT_TRUE(w.form.btnnext->isHidden());
    EXPECT_EQ(w.started, QStringList{QDir(target).filePath(QStringLiteral("speaker"))});
    const QString exec = QStringLiteral("Exec=\"%1/speaker\"").arg(target);
    for (const QString& folder : {w.home.desktop(), w.home.applications()}) {
        const QString launcher = QDir(folder).filePath(QStringLiteral("Quilla.desktop"));
        EXPECT_TRUE(QString::fromUtf8(testsupport::contentsOf(launcher)).contains(exec))
            << launcher.toStdString();
    }
    // The desktop launcher must be executable; this test checks no such bit on the menu launcher.
    EXPECT_TRUE(QFileInfo(QDir(w.home.desktop()).filePath(QStringLiteral("Quilla.desktop")))
                    .isExecutable());
    // Leaving after a completed installation asks no question.
    w.form.btnexitClick();
    EXPECT_TRUE(w.prompter.shown().empty());
}

TEST(SetupkitWindow, LaunchersOfAnInstallationAtHomeAreTheUsersAndTheDesktopIsCreated) {
    // A fresh account: no desktop folder yet. Installed into the home folder, the menu entry is
    // the user's even for the superuser; only an installation outside home is for every user.
    const struct {
        const char* folder;
        bool atHome;
    } cases[] = {{"Quilla", true}, {"opt/Quilla", false}};
    for (const auto& c : cases) {
        Window w;
        // With the desktop folder removed, as in a fresh account, the installer must create it.
        QDir(w.home.desktop()).removeRecursively();
        w.form.chbrun->setChecked(false);
        const QString target = c.atHome ? QDir(w.home.home()).filePath(QString::fromUtf8(c.folder))
                                        : w.home.path(QString::fromUtf8(c.folder));
        ASSERT_TRUE(w.installInto(target)) << c.folder;
        EXPECT_TRUE(
            QFileInfo(QDir(w.home.desktop()).filePath(QStringLiteral("Quilla.desktop"))).isFile())
            << c.folder;
        // The menu entry goes to every user only for an installation outside home made by the
        // superuser.
        const bool everyone = !c.atHome && ::geteuid() == 0;
        const QString menu = everyone
                                 ? w.home.path(QStringLiteral("system/applications"))
                                 : w.home.home() + QStringLiteral("/.local/share/applications");
        EXPECT_TRUE(QFileInfo(QDir(menu).filePath(QStringLiteral("Quilla.desktop"))).isFile())
            << c.folder;
        // The log's note about the all-users menu appears exactly in that case.
        EXPECT_EQ(w.form.Memo1->toPlainText().contains(QStringLiteral("（所有用户的菜单）")),
                  everyone)
            << c.folder;
    }
}

TEST(SetupkitWindow, WithoutMenuOrRunOnlyTheDesktopLauncherAndNothingStarts) {
    Window w;
    w.form.chbstart->setChecked(false);
    w.form.chbrun->setChecked(false);
    // The folder chosen with 更改路径... becomes the target.
    const QString chosen = w.home.path(QStringLiteral("chosen 文件夹"));
    // The queued folder answers the folder dialog that Button1Click opens.
    w.prompter.queueFolder(chosen);
    w.form.Button1Click();
    ASSERT_EQ(w.form.edtpath->text(), chosen);
    ASSERT_TRUE(w.installInto(w.form.edtpath->text()));
    EXPECT_TRUE(QFileInfo::exists(QDir(chosen).filePath(QStringLiteral("speaker"))));
    EXPECT_TRUE(
        QFileInfo::exists(QDir(w.home.desktop()).filePath(QStringLiteral("Quilla.desktop"))));
    // With chbstart unchecked, no menu launcher is written, while the desktop launcher still is.
    EXPECT_FALSE(
        QFileInfo::exists(QDir(w.home.applications()).filePath(QStringLiteral("Quilla.desktop"))));
    EXPECT_TRUE(w.started.isEmpty());
}

TEST(SetupkitWindow, TheOverwriteQuestionComesBeforeAnythingIsWritten) {
    Window w;
    const QString target = w.home.path(QStringLiteral("q"));
    w.form.chbrun->setChecked(false);
    ASSERT_TRUE(w.installInto(target));
    writeFile(QDir(target).filePath(QStringLiteral("bells/上课 铃.wav")), "changed by hand");

    // A second window shares the payload, prompter and trace, so its questions appear in
    // w.prompter.
    TForm1 again(w.packed.payload, w.prompter, &w.trace);
    again.chbrun->setChecked(false);
    again.edtpath->setText(target);
    w.prompter.clearShown();
    // Answering no to the overwrite question leaves the window idle with the changed file
    // untouched.
    w.prompter.queueAnswer(false);
    again.btnnextClick();
    EXPECT_FALSE(again.busy());
    ASSERT_EQ(w.prompter.shown().size(), 1u);
    EXPECT_EQ(w.prompter.shown()[0].text, reinstallQuestion(false));
    EXPECT_TRUE(w.prompter.shown()[0].text.contains(QStringLiteral("保留不变")));
    EXPECT_EQ(testsupport::contentsOf(QDir(target).filePath(QStringLiteral("bells/上课 铃.wav"))),
              "changed by hand");

    // Answering yes installs again, and the changed sound is back to the payload's bytes.
    w.prompter.queueAnswer(true);
    QSignalSpy finished(&again, &TForm1::finished);
    again.btnnextClick();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(testsupport::contentsOf(QDir(target).filePath(QStringLiteral("bells/上课 铃.wav"))),
              "RIFF bell");
}

TEST(SetupkitWindow, AnEmptyPathARunningProgramAndLeavingEarlyAreAskedOrTold) {
    Window w;
    // A path of blanks only is refused with a message, and no installation starts.
    EXPECT_FALSE(w.installInto(QStringLiteral("   ")));
    EXPECT_EQ(w.texts(), QStringList{QStringLiteral("请输入安装路径!")});

    // An installer whose payload is gone (stripped, cut short) says so and writes nothing.
    TForm1 empty(std::nullopt, w.prompter, &w.trace);
    empty.edtpath->setText(w.home.path(QStringLiteral("none")));
    w.prompter.clearShown();
    empty.btnnextClick();
    EXPECT_FALSE(empty.busy());
    ASSERT_EQ(w.texts().size(), 1);
    EXPECT_TRUE(w.texts()[0].contains(QStringLiteral("已损坏")));
    EXPECT_FALSE(QFileInfo::exists(w.home.path(QStringLiteral("none"))));

    // A program of the target folder that runs (a copy of sleep under the program's name).
    const QString target = w.home.path(QStringLiteral("running"));
    QDir().mkpath(target);
    const QString fake = QDir(target).filePath(QStringLiteral("speaker"));
    // A copy of sleep named speaker runs from the target. The installer must find it, name it with
    // its process id, and write nothing.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), fake));
    QProcess sleeper;
    sleeper.start(fake, {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    w.prompter.clearShown();
    EXPECT_FALSE(w.installInto(target));
    ASSERT_EQ(w.prompter.shown().size(), 1u);
    EXPECT_TRUE(w.texts()[0].contains(QStringLiteral("正在运行"))) << w.texts()[0].toStdString();
    EXPECT_TRUE(w.texts()[0].contains(QStringLiteral("speaker (%1)").arg(sleeper.processId())));
    EXPECT_FALSE(QFileInfo::exists(QDir(target).filePath(QStringLiteral("draft.dat"))));
    sleeper.kill();
    sleeper.waitForFinished();

    w.prompter.clearShown();
    // The queued no means the exit question is declined, so the window stays open.
    w.prompter.queueAnswer(false);  // Cancel: the window stays
    w.form.show();
    w.form.btnexitClick();
    EXPECT_TRUE(w.form.isVisible());
    ASSERT_EQ(w.prompter.shown().size(), 1u);
    EXPECT_EQ(w.prompter.shown()[0].caption, QStringLiteral("退出安装"));
    EXPECT_EQ(w.prompter.shown()[0].text, QStringLiteral("确定要退出本程序的安装吗?"));
    // With yes, the window closes.
    w.prompter.queueAnswer(true);
    w.form.btnexitClick();
    EXPECT_FALSE(w.form.isVisible());
}

}  // namespace
