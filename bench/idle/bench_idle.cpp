// Idle cost of the real program: started as a process on a copy of the staged program folder,
// with a private X server (and a small window manager, so that minimising is real) and a
// private PulseAudio null sink. Three periods are measured: the window shown with nothing to
// do, one MP3 playing (a bell of a timetable made for the run), and the window minimised.
// Each is printed as CPU % of one core and wake-ups a second of all threads, beside a minimal
// Qt window with one 1 s timer measured in the same run, and as ratios against it.
//
//   bench_idle [--seconds N] [--settle N] [--folder DIR]
// (defaults: 60 s, 10 s and this build's staged program folder; another build's folder
// measures that build against the same reference)
#include "bench/idle/procstat.h"
#include "platform/prompter/prompter.h"
#include "platform/store/database.h"
#include "platform/store/statement.h"
#include "speaker/core/dm.h"
#include "tests/platform/audio/fixtures.h"
#include "tests/support/desktop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

struct Period {
    const char* name;
    idlebench::Rates rates;
};

QProcessEnvironment desktopEnvironment(const QString& display, const QString& runtime,
                                       const QByteArray& pulse) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(pulse));
    return env;
}

QString run(const QProcessEnvironment& env, const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void sleepSeconds(double s) {
    if (s > 0) QThread::msleep(static_cast<unsigned long>(s * 1000));
}

void sleepUntil(const QDateTime& moment) {
    sleepSeconds(double(QDateTime::currentDateTime().msecsTo(moment)) / 1000.0);
}

idlebench::Rates measure(qint64 pid, int seconds) {
    const idlebench::ProcessCost before = idlebench::readCost(pid);
    QElapsedTimer wall;
    wall.start();
    sleepSeconds(seconds);
    const idlebench::ProcessCost after = idlebench::readCost(pid);
    return idlebench::rates(before, after, double(wall.nsecsElapsed()) / 1e9);
}

// The largest visible window of the program (its main window), waiting up to 30 s for it.
QString mainWindow(const QProcessEnvironment& env) {
    for (int i = 0; i < 300; ++i) {
        const QStringList ids = run(env, QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--classname"), QStringLiteral("^speaker$")})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QString largest;
        long long area = -1;
        for (const QString& id : ids) {
            const QStringList size =
                run(env, QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id})
                    .section(QStringLiteral("Geometry: "), 1)
                    .section(QLatin1Char('\n'), 0, 0)
                    .split(QLatin1Char('x'));
            if (size.size() != 2) continue;
            const long long a = size[0].toLongLong() * size[1].toLongLong();
            if (a > area) area = a, largest = id;
        }
        if (area >= 800 * 500) return largest;
        QThread::msleep(100);
    }
    return {};
}

// A timetable of one MP3 bell from `from` to `to`, made the selected one; the shipped plans
// are kept but none runs today, so nothing else plays during the run.
bool prepareFolder(const QString& folder, const QString& mp3, const QTime& from, const QTime& to) {
    platform::ScriptedPrompter prompter;
    auto dm = core::DM::create(folder, prompter);
    if (!dm) return false;
    platform::Database& db = dm->conn1();
    // The selector lists the timetables in the order of their ids: ours is the last.
    platform::Statement count(db, QStringLiteral("SELECT COUNT(*) FROM scheduling"));
    if (!count.ok() || count.step() != platform::StepResult::Row) return false;
    const int timetables = count.value(0).toInt();
    const QString day = QStringLiteral("-1,-1,-1,-1,-1,-1,-1");
    const bool ok =
        db.exec(QStringLiteral("INSERT INTO scheduling (id, scheduling) VALUES (90, 'bench')")) &&
        db.exec(QStringLiteral("INSERT INTO sch_det (name, filepath, playtime, endtime, Monday, "
                               "Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday, dumpplay, "
                               "playmodel, scheduling, weather, voice) VALUES ('bench', '%1', "
                               "'%2', '%3', %4, 0, '单曲播放', 'bench', '全天侯', 80)")
                    .arg(mp3, from.toString(QStringLiteral("hh:mm:ss")),
                         to.toString(QStringLiteral("hh:mm:ss")), day)) &&
        db.exec(QStringLiteral("UPDATE draft SET Monday = 0, Tuesday = 0, Wednesday = 0, "
                               "Thursday = 0, Friday = 0, Saturday = 0, Sunday = 0"));
    if (!ok) return false;
    QFile ini(folder + QStringLiteral("/setinfo.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(QStringLiteral("[System]\nScheduling=%1\n").arg(timetables).toUtf8());
    return true;
}

// Whether the sound server has a stream of the program that is playing (not corked).
bool somethingPlays(const QProcessEnvironment& env) {
    const QString inputs =
        run(env, QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    return inputs.contains(QStringLiteral("Corked: no"));
}

void print(const Period& p, const idlebench::Rates& reference) {
    std::printf("%-22s %10.3f %12.1f %10.1f %12.1f\n", p.name, p.rates.cpuPercent,
                p.rates.wakeupsPerSecond, p.rates.cpuPercent / reference.cpuPercent,
                p.rates.wakeupsPerSecond / reference.wakeupsPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 60, settle = 10;
    QString staged = QStringLiteral(SPEAKER_PROGRAM_DIR);
    const QStringList args = app.arguments();
    bool known = args.size() % 2 == 1;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--settle"))
            settle = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--folder"))
            staged = args[i + 1];
        else
            known = false;
    }
    if (seconds < 1 || settle < 1 || !known) {
        std::fprintf(stderr, "usage: bench_idle [--seconds N] [--settle N] [--folder DIR]\n");
        return 2;
    }
    for (const char* tool : {"Xvfb", "twm", "xdotool", "pulseaudio", "pactl", "lame"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is not installed (scripts/install-deps.sh)\n", tool);
            return 1;
        }
    }

    QTemporaryDir runtime, folder;
    testsupport::XServer x;
    audiotest::PrivateServer pulse(runtime.path());
    if (x.display().isEmpty() || !pulse.start()) {
        std::fprintf(stderr, "no private X server or PulseAudio server\n");
        return 1;
    }
    const QProcessEnvironment env =
        desktopEnvironment(x.display(), runtime.path(), pulse.address());
    // A window manager that places windows without asking, so that minimising unmaps.
    const QString twmrc = runtime.filePath(QStringLiteral("twmrc"));
    {
        QFile rc(twmrc);
        if (!rc.open(QIODevice::WriteOnly)) return 1;
        // Only the server's own font: the X font packages are not needed.
        rc.write("RandomPlacement\nUsePPosition \"on\"\n");
        for (const char* font :
             {"TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"})
            rc.write(QByteArray(font) + " \"fixed\"\n");
    }
    QProcess wm;
    QProcessEnvironment wmEnv = env;
    wmEnv.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));  // one charset, no warnings
    wm.setProcessEnvironment(wmEnv);
    wm.setStandardErrorFile(QProcess::nullDevice());
    wm.start(QStringLiteral("twm"), {QStringLiteral("-f"), twmrc});
    if (!wm.waitForStarted(5000)) return 1;

    std::printf("idle cost: %d s per period after %d s to settle\n", seconds, settle);
    std::fflush(stdout);

    // The reference first, alone on the same desktop.
    Period reference{"reference (Qt, 1 s)", {}};
    {
        QProcess ref;
        ref.setProcessEnvironment(env);
        ref.start(QStringLiteral(IDLE_REFERENCE), {});
        if (!ref.waitForStarted(5000)) return 1;
        sleepSeconds(settle);
        reference.rates = measure(ref.processId(), seconds);
        ref.terminate();
        ref.waitForFinished(5000);
    }

    // The program's folder, with a bell long enough for the playing period.
    if (!testsupport::copyProgramFolder(staged, folder.path())) return 1;
    const QString wav = runtime.filePath(QStringLiteral("bench.wav"));
    const QString mp3 = QStringLiteral("music/bench.mp3");
    QDir(folder.path()).mkpath(QStringLiteral("music"));
    if (!audiotest::writeTone(wav, {double(seconds + 20), 44100, 2, 440.0, 0.3, 0}) ||
        !audiotest::encodeMp3(wav, folder.filePath(mp3))) {
        std::fprintf(stderr, "cannot make the MP3 (lame)\n");
        return 1;
    }
    QFile::remove(wav);
    const QDateTime start = QDateTime::currentDateTime();
    const QDateTime bellFrom =
        start.addSecs(settle * 2 + seconds + 10).addMSecs(-start.time().msec());
    const QDateTime bellTo = bellFrom.addSecs(seconds + settle + 5);
    if (bellTo.date() != start.date()) {
        std::fprintf(stderr, "too close to midnight: the bell would fall on another day\n");
        return 1;
    }
    if (!prepareFolder(folder.path(), mp3, bellFrom.time(), bellTo.time())) {
        std::fprintf(stderr, "cannot prepare the program folder's database\n");
        return 1;
    }

    QProcess speaker;
    speaker.setProcessEnvironment(env);
    speaker.setWorkingDirectory(folder.path());
    speaker.start(folder.filePath(QStringLiteral("speaker")), {});
    if (!speaker.waitForStarted(10000)) return 1;
    const QString window = mainWindow(env);
    if (window.isEmpty()) {
        std::fprintf(stderr, "the main window did not appear\n");
        return 1;
    }
    const qint64 pid = speaker.processId();
    std::vector<Period> periods;

    sleepSeconds(settle);
    if (QDateTime::currentDateTime().secsTo(bellFrom) < seconds) return 1;  // too slow a start
    periods.push_back({"shown, idle", measure(pid, seconds)});

    sleepUntil(bellFrom.addSecs(settle));
    const bool played = somethingPlays(env);
    periods.push_back({"shown, one MP3 playing", measure(pid, seconds)});
    const bool stillPlayed = somethingPlays(env);

    sleepUntil(bellTo.addSecs(2));
    run(env, QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
    sleepSeconds(settle);
    // Minimised means unmapped by the window manager: the window is no longer visible.
    const bool minimised = !run(env, QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--classname"), QStringLiteral("^speaker$")})
                                .split(QLatin1Char('\n'))
                                .contains(window);
    periods.push_back({"minimised, idle", measure(pid, seconds)});

    speaker.kill();
    speaker.waitForFinished(5000);
    wm.kill();
    wm.waitForFinished(5000);

    std::printf("%-22s %10s %12s %10s %12s\n", "", "CPU %", "wake-ups/s", "CPU ratio",
                "wake ratio");
    print(reference, reference.rates);
    for (const Period& p : periods) print(p, reference.rates);
    std::printf("\nby thread (CPU %% of a core, wake-ups/s):\n");
    for (const Period& p : periods) {
        std::printf("  %s:", p.name);
        for (const auto& [name, r] : p.rates.byThread)
            std::printf("  %s %.3f %.1f;", qPrintable(name), r.cpuPercent, r.wakeupsPerSecond);
        std::printf("\n");
    }
    if (!minimised) {
        std::fprintf(stderr, "the main window was not minimised\n");
        return 1;
    }
    if (!played || !stillPlayed) {
        std::fprintf(stderr, "the bell did not play through the playing period\n");
        return 1;
    }
    return 0;
}
