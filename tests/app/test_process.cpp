// The real executable, started as a process on a private X server and a private sound server:
// a bell and a reading at their times on the real clock, and the end through its exit command
// as a user gives it: 文件 → 退出 with the keyboard, then the (empty) password.

#include "platform/store/database.h"
#include "speaker/core/dm.h"
#include "tests/platform/audio/fixtures.h"
#include "tests/support/desktop.h"
#include "tests/support/tablerows.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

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

    // Waits for a visible window of the program that is not in `known` and gives it the
    // keyboard; returns its id, or an empty text, at once when `program` has ended. The wait is
    // long: under the sanitizers, on a machine busy with other tests, a start can take many
    // times its usual second, and how fast it starts is measured by the benchmarks, not here.
    QString focusNewWindow(QProcess& program, const QStringList& known = {}) {
        QElapsedTimer waited;
        waited.start();
        // Without an event loop the program's end is only seen while waiting for it.
        while (waited.elapsed() < 90000 && program.state() != QProcess::NotRunning &&
               !program.waitForFinished(0)) {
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
    QString focusMainWindow(QProcess& program) {
        if (focusNewWindow(program).isEmpty()) return {};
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

    // 文件 → 退出 with the keyboard and the empty password; true when the process ended well.
    void exitThroughTheMenu(QProcess& speaker) {
        const QStringList shown = programWindows();
        key(QStringLiteral("alt+f"));  // 文件(&F)
        key(QStringLiteral("c"));      // 退出 (&C)
        ASSERT_FALSE(focusNewWindow(speaker, shown).isEmpty()) << "no password dialog";
        key(QStringLiteral("Return"));  // the password of a fresh installation is empty
        const bool ended = speaker.waitForFinished(15000);
        if (!ended) {
            speaker.kill();
            speaker.waitForFinished(3000);
        }
        ASSERT_TRUE(ended) << "the program kept running after its exit command";
        EXPECT_EQ(speaker.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(speaker.exitCode(), 0) << speaker.readAllStandardError().toStdString();
    }

    void sql(const QString& text) {
        const QString path = folder.filePath(QStringLiteral("draft.dat"));
        platform::Database db;
        ASSERT_TRUE(db.open(path, core::DM::databasePassword(core::DM::connectionString(path))));
        ASSERT_TRUE(db.exec(text)) << db.errorText().toStdString();
    }

    // The events of the program's as-run logs so far.
    std::vector<QJsonObject> loggedEvents() {
        std::vector<QJsonObject> events;
        const QDir logs(folder.filePath(QStringLiteral("logs")));
        for (const QString& name : logs.entryList({QStringLiteral("*.jsonl")}, QDir::Files)) {
            QFile f(logs.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& line : f.readAll().split('\n'))
                if (const QJsonDocument d = QJsonDocument::fromJson(line); d.isObject())
                    events.push_back(d.object());
        }
        return events;
    }
    // What the program had done when its window did not appear: whether it still runs, what it
    // printed and the events it logged.
    std::string startupReport(QProcess& speaker) {
        // Without an event loop the process's end and output are only seen while waiting.
        speaker.waitForFinished(1000);
        std::string report =
            speaker.state() != QProcess::NotRunning ? "the program still runs"
            : speaker.exitStatus() == QProcess::CrashExit
                ? "the program crashed"
                : "the program ended with code " + std::to_string(speaker.exitCode());
        report += "\nit printed: " + speaker.readAllStandardError().right(4000).toStdString();
        report += "\n" + x.status().toStdString();
        report += "\nit logged:";
        for (const QJsonObject& e : loggedEvents())
            report += "\n" + QJsonDocument(e).toJson(QJsonDocument::Compact).toStdString();
        return report;
    }
    static bool has(const std::vector<QJsonObject>& events, const char* name) {
        return std::any_of(events.begin(), events.end(), [name](const QJsonObject& e) {
            return e.value(QStringLiteral("ev")).toString() == QLatin1String(name);
        });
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

    const QString main = focusMainWindow(speaker);
    ASSERT_FALSE(main.isEmpty()) << "the main window did not appear; " << startupReport(speaker);
    // Windows shown at start-up beside it (the voice notice) are not the password dialog.
    exitThroughTheMenu(speaker);

    QFile ini(folder.filePath(QStringLiteral("setinfo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // A key of the exit list: the program saved its state before it ended.
    EXPECT_TRUE(ini.readAll().contains("Prompt_tone=0"));
}

// A short day of the real program on the sound server the test script starts (PulseAudio, or
// PipeWire's PulseAudio server): the computer's volume set at start, a bell of the timetable
// and a plan's reading played through the server at their times on the real clock, and the
// exit command.
TEST_F(ProcessExitTest, ABellAndAReadingPlayThroughTheSoundServerAtTheirTimes) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime bell = now.addSecs(30), plan = now.addSecs(35);
    if (now.addSecs(90).date() != now.date()) GTEST_SKIP() << "too close to midnight";
    const auto at = [](const QDateTime& t) { return t.toString(QStringLiteral("hh:mm:ss")); };
    sql(QStringLiteral(
            "delete from draft; delete from holiday; delete from textfile; delete from sch_det; "
            "delete from scheduling; insert into scheduling (id, scheduling) values (1, 'T'); "
            "insert into textfile (ID, title, content) values (1, 't', "
            "'请各班班主任到会议室开会。'); ") +
        testsupport::entrySql({QStringLiteral("铃"), QStringLiteral("bells/shangke.wav"), at(bell),
                               at(bell.addSecs(3))}) +
        testsupport::planSql({1, at(plan), at(plan.addSecs(40))}));

    QProcess speaker;
    speaker.setProcessEnvironment(env);
    speaker.setWorkingDirectory(folder.path());
    speaker.start(folder.filePath(QStringLiteral("speaker")), {});
    ASSERT_TRUE(speaker.waitForStarted(10000));
    ASSERT_FALSE(focusMainWindow(speaker).isEmpty())
        << "the main window did not appear; " << startupReport(speaker);
    std::vector<QJsonObject> events;
    while (QDateTime::currentDateTime() < plan.addSecs(45)) {
        events = loggedEvents();
        if (has(events, "bell.stop") && has(events, "reading.end")) break;
        QThread::msleep(500);
    }
    exitThroughTheMenu(speaker);
    events = loggedEvents();
    QStringList seen;
    for (const QJsonObject& e : events) {
        const QString name = e.value(QStringLiteral("ev")).toString();
        seen << name;
        if (name == QLatin1String("volume")) {
            EXPECT_TRUE(e.value(QStringLiteral("set")).toBool()) << "the start volume was not set";
        }
        if (name == QLatin1String("bell.start")) {
            EXPECT_EQ(e.value(QStringLiteral("t")).toString().mid(11, 8), at(bell.addSecs(1)));
        }
        if (name.endsWith(QLatin1String(".fail")))
            ADD_FAILURE() << QJsonDocument(e).toJson().toStdString();
    }
    for (const char* expected :
         {"start", "volume", "bell.start", "channel.play", "bell.stop", "plan.start",
          "reading.start", "speech.segment", "reading.end", "exit"})
        EXPECT_TRUE(seen.contains(QLatin1String(expected)))
            << expected << " in " << seen.join(u' ').toStdString();
}

}  // namespace
