// The installer as built, with its real payload, run as a process on a private home: an
// installation into a folder with blanks and Chinese characters equals the build's files, and
// the installed programs run from there; a full disk and a read-only folder are told with the
// files already written.

#include "setupkit/payload.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using setupkit::Payload;

// Treats the output as one JSON object per line and keeps the objects whose "ev" field equals
// name; a line that does not parse yields an empty object and matches no name passed here.
std::vector<QJsonObject> events(const QByteArray& output, const QString& name) {
    std::vector<QJsonObject> found;
    for (const QByteArray& line : output.split('\n')) {
        const QJsonObject e = QJsonDocument::fromJson(line).object();
        if (e.value(QStringLiteral("ev")).toString() == name) found.push_back(e);
    }
    return found;
}

class InstallerProgram : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString home() const { return dir.filePath(QStringLiteral("home")); }

    // Child processes get HOME and the XDG folders inside the temporary folder, so launchers and
    // settings land there and not in the real account. The offscreen Qt platform lets windows open
    // without a display.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), dir.filePath(QStringLiteral("system")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // Runs `program` with `args`; its standard output.
    QByteArray run(const QString& program, const QStringList& args, int* status = nullptr) {
        // Waits up to two minutes. A timeout is recorded as a test failure, but whatever output
        // was read is still returned; status receives the exit code only when a pointer is given.
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
        if (status) *status = p.exitCode();
        return p.readAllStandardOutput();
    }

    // Command-line answers: chbrun is set to 0 and edtpath to the target, then btnnext is pressed.
    QStringList installArgs(const QString& target) const {
        return {QStringLiteral("--set"), QStringLiteral("chbrun=0"),
                QStringLiteral("--set"), QStringLiteral("edtpath=") + target,
                QStringLiteral("--do"),  QStringLiteral("btnnext")};
    }

    // The installer inside a private mount namespace, its target on a small file system
    // mounted there with `options`; nullopt when this machine allows no such namespace.
    std::optional<QByteArray> runOnMount(const QString& options) {
        // unshare -rm true probes whether this user may create a user and mount namespace; any
        // nonzero exit means no such namespace, and the caller skips.
        if (QProcess::execute(QStringLiteral("unshare"),
                              {QStringLiteral("-rm"), QStringLiteral("true")}) != 0)
            return std::nullopt;
        const QString mount = dir.filePath(QStringLiteral("mnt"));
        QDir().mkpath(mount);
        // Inside the namespace, sh mounts a tmpfs with $1 as its options on $2, shifts both away,
        // and execs the installer with the remaining arguments. The mount exists only inside the
        // namespace.
        QStringList args = {
            QStringLiteral("-rm"),
            QStringLiteral("sh"),
            QStringLiteral("-c"),
            QStringLiteral("mount -t tmpfs -o \"$1\" tmpfs \"$2\" && shift 2 && exec \"$@\""),
            QStringLiteral("sh"),
            options,
            mount,
            QStringLiteral(SETUPKIT_PROGRAM)};
        // The target is a subfolder of the mount, so the installer must create it there.
        args << installArgs(mount + QStringLiteral("/Quilla"));
        return run(QStringLiteral("unshare"), args);
    }
};

TEST_F(InstallerProgram, InstallsTheBuildsFilesAndTheInstalledProgramsRunFromThere) {
    // The Desktop folder exists beforehand, which gives the desktop launcher a place to go.
    QDir().mkpath(home() + QStringLiteral("/Desktop"));
    // The target name has blanks and Chinese characters, so every path the installer builds is
    // tested against both.
    const QString target = dir.filePath(QStringLiteral("装 Quilla 测试"));
    int status = -1;
    const QByteArray out = run(QStringLiteral(SETUPKIT_PROGRAM), installArgs(target), &status);
    EXPECT_EQ(status, 0) << out.toStdString();
    // Exactly one install event must appear among the JSON lines.
    const auto installs = events(out, QStringLiteral("install"));
    ASSERT_EQ(installs.size(), 1u) << out.toStdString();
    EXPECT_EQ(installs[0].value(QStringLiteral("result")).toString(), QStringLiteral("ok"));

    QString error;
    // Reopens the payload carried in the installer to learn which files it holds.
    const auto payload = Payload::open(QStringLiteral(SETUPKIT_PROGRAM), &error);
    ASSERT_TRUE(payload) << error.toStdString();
    QStringList paths;
    for (const auto& e : payload->entries()) {
        paths << e.path;
        // The programs come stripped of debugging information, everything else as staged.
        const bool program = QFileInfo::exists(QStringLiteral(SETUPKIT_SHIP_DIR "/") + e.path);
        const QString source = (program ? QStringLiteral(SETUPKIT_SHIP_DIR "/")
                                        : QStringLiteral(SPEAKER_PROGRAM_DIR "/")) +
                               e.path;
        const QString installed = QDir(target).filePath(e.path);
        EXPECT_EQ(testsupport::contentsOf(installed), testsupport::contentsOf(source))
            << e.path.toStdString();
        EXPECT_EQ(QFileInfo(installed).isExecutable(), program) << e.path.toStdString();
    }
    // Spot checks that programs, the database, help pictures and sounds in subfolders are all
    // carried.
    for (const char* shipped :
         {"speaker", "audioconv", "speaker-sim", "draft.dat", "speaker.html", "quilla.svg",
          "help/main-text.png", "bells/shangke.wav", "mp3files/morning.mp3"})
        EXPECT_TRUE(paths.contains(QString::fromLatin1(shipped))) << shipped;
    // These folders must exist after installing, whether or not the payload fills them.
    for (const char* folder : {"books", "midfiles", "mp3files"})
        EXPECT_TRUE(QFileInfo(QDir(target).filePath(QString::fromLatin1(folder))).isDir())
            << folder;
    // Nothing a run of the staged program wrote is carried.
    EXPECT_FALSE(paths.contains(QStringLiteral("setinfo.ini")));
    EXPECT_FALSE(paths.contains(QStringLiteral("logs")));

    // Each reported launcher must hold the quoted path of the installed program in its Exec line.
    const QString exec = QStringLiteral("Exec=\"%1/speaker\"\n").arg(target);
    const QJsonArray launchers = installs[0].value(QStringLiteral("launchers")).toArray();
    // Two launchers are reported, and the first must be the one on the private desktop.
    ASSERT_EQ(launchers.size(), 2);
    EXPECT_EQ(launchers[0].toString(), home() + QStringLiteral("/Desktop/Quilla.desktop"));
    for (const auto& l : launchers)
        EXPECT_TRUE(QString::fromUtf8(testsupport::contentsOf(l.toString())).contains(exec))
            << l.toString().toStdString();

    // The installed programs need nothing of the build: every library they load is the system's.
    QProcess ldd;
    // ldd lists how each library resolves. A "not found", or a path inside the build's program
    // folder, would mean the installed program still relies on the build.
    ldd.start(QStringLiteral("ldd"), {QDir(target).filePath(QStringLiteral("speaker"))});
    ASSERT_TRUE(ldd.waitForFinished());
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    EXPECT_FALSE(libraries.contains(QStringLiteral("not found"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral(SPEAKER_PROGRAM_DIR)))
        << libraries.toStdString();

    // The installed rehearsal program runs the installed folder: the shipped database's bells
    // ring from the shipped sounds.
    const QByteArray day = run(QDir(target).filePath(QStringLiteral("speaker-sim")),
                               {QStringLiteral("--folder"), target, QStringLiteral("--from"),
                                QStringLiteral("2026-12-14 06:00:00"), QStringLiteral("--to"),
                                QStringLiteral("2026-12-14 09:00:00")});
    // One start, at least one bell started, and no bell or channel failure. Only the first 2000
    // bytes of output go into the failure message.
    EXPECT_EQ(events(day, QStringLiteral("start")).size(), 1u);
    EXPECT_FALSE(events(day, QStringLiteral("bell.start")).empty()) << day.left(2000).toStdString();
    EXPECT_TRUE(events(day, QStringLiteral("bell.fail")).empty());
    EXPECT_TRUE(events(day, QStringLiteral("channel.fail")).empty());
}

TEST_F(InstallerProgram, AFullDiskAndAReadOnlyFolderAreToldWithTheFilesAlreadyWritten) {
    // With size=2m, the 2 MiB file system fills after some files are written. With ro, the first
    // write is refused.
    const struct {
        const char* options;
        bool someWritten;
    } cases[] = {{"size=2m", true}, {"ro", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const auto out = runOnMount(QString::fromLatin1(c.options));
        // GTEST_SKIP returns from the whole test, so a machine without namespaces skips both
        // cases.
        if (!out) GTEST_SKIP() << "no private mount namespace on this machine";
        const auto installs = events(*out, QStringLiteral("install"));
        const auto messages = events(*out, QStringLiteral("message"));
        ASSERT_EQ(installs.size(), 1u) << out->toStdString();
        EXPECT_EQ(installs[0].value(QStringLiteral("result")).toString(), QStringLiteral("failed"));
        // failed names the file that could not be written, and the message must quote it.
        const QString failed = installs[0].value(QStringLiteral("failed")).toString();
        EXPECT_FALSE(failed.isEmpty());
        const QJsonArray written = installs[0].value(QStringLiteral("written")).toArray();
        ASSERT_EQ(messages.size(), 1u);
        const QString text = messages[0].value(QStringLiteral("text")).toString();
        EXPECT_TRUE(text.contains(QStringLiteral("无法写入"))) << text.toStdString();
        EXPECT_TRUE(text.contains(failed)) << text.toStdString();
        if (c.someWritten) {
            ASSERT_FALSE(written.isEmpty());
            // On the full disk the first file written is draft.dat, and the message must name
            // every written file.
            EXPECT_EQ(written[0].toString(), QStringLiteral("draft.dat"));
            for (const auto& w : written)
                EXPECT_TRUE(text.contains(w.toString())) << text.toStdString();
        } else {
            // On the read-only mount nothing was written, and the message says so in its own
            // words.
            EXPECT_TRUE(written.isEmpty());
            EXPECT_TRUE(text.contains(QStringLiteral("还没有写入任何文件"))) << text.toStdString();
        }
    }
}

}  // namespace
