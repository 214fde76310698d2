// The real executable, started as a process on a private X server, ends through its exit
// command as a user gives it: 文件 → 退出 with the keyboard, then the (empty) password.

#include "tests/platform/audio/fixtures.h"
#include "tests/support/desktop.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using testsupport::copyProgramFolder;
using testsupport::XServer;

class ProcessExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        if (x.display().isEmpty()) GTEST_SKIP() << "Xvfb did not start";
        ASSERT_TRUE(folder.isValid() && runtime.isValid());
        ASSERT_TRUE(pulse.start()) << "no private PulseAudio server";
        ASSERT_TRUE(copyProgramFolder(QStringLiteral(SPEAKER_PROGRAM_DIR), folder.path()));
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The single-instance lock lives here: other programs on this machine do not count.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(pulse.address()));
    }

    // Runs xdotool with `args` and returns what it printed, or an empty text on failure.
    QString xdotool(const QStringList& args, int timeoutMs = 10000) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), args);
        if (!tool.waitForFinished(timeoutMs)) {
            tool.kill();
            tool.waitForFinished(1000);
            return {};
        }
        return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
    }

    // The visible windows of the program (Qt names their class after the executable).
    QStringList programWindows() {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--classname"), QStringLiteral("^speaker$")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Waits up to 30 s for a visible window of the program that is not in `known` and gives
    // it the keyboard; returns its id, or an empty text.
    QString focusNewWindow(const QStringList& known = {}) {
        for (int i = 0; i < 300; ++i) {
            for (const QString& id : programWindows()) {
                if (known.contains(id)) continue;
                xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
                return id;
            }
            QThread::msleep(100);
        }
        return {};
    }

    // Waits for the main window (the largest window of the program: it starts maximised, and a
    // window shown beside it at start-up is smaller) and gives it the keyboard.
    QString focusMainWindow() {
        if (focusNewWindow().isEmpty()) return {};
        QThread::msleep(1000);  // windows shown together with it
        QString largest;
        long long largestArea = -1;
        for (const QString& id : programWindows()) {
            const QString shape = xdotool({QStringLiteral("getwindowgeometry"), id});
            const QStringList size = shape.section(QStringLiteral("Geometry: "), 1)
                                         .section(QLatin1Char('\n'), 0, 0)
                                         .split(QLatin1Char('x'));
            if (size.size() != 2) continue;
            const long long area = size[0].toLongLong() * size[1].toLongLong();
            if (area > largestArea) largestArea = area, largest = id;
        }
        if (!largest.isEmpty())
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), largest});
        return largest;
    }

    void key(const QString& keys) {
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
        QThread::msleep(300);
    }

    XServer x;
    QTemporaryDir folder;
    QTemporaryDir runtime;
    audiotest::PrivateServer pulse{runtime.path()};
    QProcessEnvironment env;
};

TEST_F(ProcessExitTest, FileExitWithThePasswordEndsTheProcessAndSavesTheExitList) {
    QProcess speaker;
    speaker.setProcessEnvironment(env);
    speaker.setWorkingDirectory(folder.path());
    speaker.start(folder.filePath(QStringLiteral("speaker")), {});
    ASSERT_TRUE(speaker.waitForStarted(10000));

    const QString main = focusMainWindow();
    ASSERT_FALSE(main.isEmpty()) << "the main window did not appear";
    // Windows shown at start-up beside it (the voice notice) are not the password dialog.
    const QStringList shown = programWindows();
    key(QStringLiteral("alt+f"));  // 文件(&F)
    key(QStringLiteral("c"));      // 退出 (&C)
    ASSERT_FALSE(focusNewWindow(shown).isEmpty()) << "no password dialog";
    key(QStringLiteral("Return"));  // the password of a fresh installation is empty

    const bool ended = speaker.waitForFinished(15000);
    if (!ended) {
        speaker.kill();
        speaker.waitForFinished(3000);
    }
    ASSERT_TRUE(ended) << "the program kept running after its exit command";
    EXPECT_EQ(speaker.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(speaker.exitCode(), 0) << speaker.readAllStandardError().toStdString();

    QFile ini(folder.filePath(QStringLiteral("setinfo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // A key of the exit list: the program saved its state before it ended.
    EXPECT_TRUE(ini.readAll().contains("Prompt_tone=0"));
}

}  // namespace
