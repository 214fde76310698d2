// A whole day of a large bell timetable rehearsed, as a ratio to the same day with a small one.
// Every entry rings a one-second sound in a ten-second window, spread evenly over the day, so
// the large day also does more work in its bells; what must not grow with the rows is the cost
// of every check between them.
#include "platform/prompter/prompter.h"
#include "sim/options.h"
#include "sim/rehearsal.h"
#include "speaker/core/dm.h"
#include "tests/platform/audio/fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTime>

#include <cstdio>

namespace {

struct Day {
    double seconds = -1;
    int starts = 0;
};

// A folder with a timetable of `entries` rows, chosen as the running timetable.
bool makeFolder(const QTemporaryDir& dir, int entries) {
    if (!QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                     dir.filePath(QStringLiteral("draft.dat"))))
        return false;
    if (!audiotest::writeTone(dir.filePath(QStringLiteral("ding.wav")),
                              {1, 8000, 1, 880.0, 0.5, 0}))
        return false;
    platform::ScriptedPrompter prompter;
    auto dm = core::DM::create(dir.path(), prompter);
    if (!dm) return false;
    platform::Database& db = dm->conn1();
    if (!db.exec(QStringLiteral("INSERT INTO scheduling (id, scheduling) VALUES (20, 'bench')")))
        return false;
    if (!db.exec(QStringLiteral("BEGIN"))) return false;
    const int spacing = 86000 / entries;
    for (int i = 0; i < entries; ++i) {
        const QTime start = QTime(0, 0, 10).addSecs(i * spacing);
        const QString sql =
            QStringLiteral(
                "INSERT INTO sch_det (name, filepath, playtime, endtime, Monday, Tuesday, "
                "Wednesday, Thursday, Friday, Saturday, Sunday, dumpplay, playmodel, scheduling, "
                "weather, voice) VALUES ('铃%1', 'ding.wav', '%2', '%3', -1,-1,-1,-1,-1,-1,-1, 0, "
                "'单曲播放', 'bench', '全天侯', 80)")
                .arg(i)
                .arg(start.toString(QStringLiteral("hh:mm:ss")),
                     start.addSecs(10).toString(QStringLiteral("hh:mm:ss")));
        if (!db.exec(sql)) return false;
    }
    if (!db.exec(QStringLiteral("COMMIT"))) return false;
    QFile ini(dir.filePath(QStringLiteral("setinfo.ini")));
    // The fourth timetable of the selector is ours.
    return ini.open(QIODevice::WriteOnly) && ini.write("[System]\nScheduling=3\n") > 0;
}

Day rehearseDay(int entries) {
    Day day;
    QTemporaryDir dir;
    if (!dir.isValid() || !makeFolder(dir, entries)) return day;
    QString error;
    const auto options =
        sim::parseOptions({QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
                           QStringLiteral("2026-12-14 00:00:00"), QStringLiteral("--to"),
                           QStringLiteral("2026-12-15 00:00:00")},
                          &error);
    if (!options) return day;
    QElapsedTimer t;
    t.start();
    const int status = sim::rehearse(*options, [&](const QJsonObject& e) {
        if (e.value(QStringLiteral("ev")).toString() == QLatin1String("bell.start")) ++day.starts;
    });
    if (status != 0) return day;
    day.seconds = double(t.nsecsElapsed()) / 1e9;
    return day;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int small = 10;
    const int large = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    // `N --keep PREFIX`: only writes the large day's folder (a new folder named PREFIX…), for
    // rehearsing it with speaker-sim (its trace compared between builds).
    if (argc > 3 && QString::fromLocal8Bit(argv[2]) == QLatin1String("--keep")) {
        QTemporaryDir dir(QString::fromLocal8Bit(argv[3]));
        dir.setAutoRemove(false);
        if (!dir.isValid() || !makeFolder(dir, large)) return 1;
        std::printf("%s\n", qPrintable(dir.path()));
        return 0;
    }
    const Day a = rehearseDay(small);
    const Day b = rehearseDay(large);
    if (a.seconds < 0 || b.seconds < 0) {
        std::fprintf(stderr, "a rehearsal failed\n");
        return 1;
    }
    std::printf("day with %d entries: %.2f s, %d bells started\n", small, a.seconds, a.starts);
    std::printf("day with %d entries: %.2f s, %d bells started\n", large, b.seconds, b.starts);
    std::printf("ratio large/small: %.2f\n", b.seconds / a.seconds);
    return a.starts == small && b.starts == large ? 0 : 1;
}
