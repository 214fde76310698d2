// Opening a day of 10 000 events in the log viewer (read on its thread, described, shown in
// the table), against reading the same file and parsing its lines as JSON, in the same run.
#include "platform/clock/realclock.h"
#include "platform/trace/asrunlog.h"
#include "speaker/core/services.h"
#include "speaker/log/asruntable.h"
#include "speaker/log/fasrunlog.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The same count drives both writeDay and the check in parseMs, so any parse that finds a
// different number of JSON objects is rejected.
constexpr int kEvents = 10000;

// A busy day: bells, readings with their segments, announcements, messages and failures.
void writeDay(platform::AsRunLog& log, const QDate& day) {
    // Events start at 06:00 and are 5 s apart, so event 9999 falls at 06:00 + 49 995 s = 19:53:15,
    // the same date, and the whole run lands in one day's file.
    const QDateTime start(day, QTime(6, 0));
    for (int i = 0; i < kEvents; ++i) {
        const QString t =
            start.addMSecs(qint64(i) * 5000).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        QJsonObject e{{QStringLiteral("t"), t}};
        // The eight kinds take turns, 1250 of each; the row cycles from 1 to 40 (i = 40 gives row
        // 1, i = 48 gives row 9).
        switch (i % 8) {
            case 0:
                e.insert(QStringLiteral("ev"), QStringLiteral("bell.start"));
                e.insert(QStringLiteral("row"), i % 40 + 1);
                e.insert(QStringLiteral("name"), QStringLiteral("上课铃"));
                e.insert(QStringLiteral("file"), QStringLiteral("/srv/quilla/bells/shangke.wav"));
                break;
            case 1:
                e.insert(QStringLiteral("ev"), QStringLiteral("bell.stop"));
                e.insert(QStringLiteral("row"), i % 40 + 1);
                e.insert(QStringLiteral("name"), QStringLiteral("上课铃"));
                e.insert(QStringLiteral("reason"), QStringLiteral("window"));
                break;
            case 2:
                e.insert(QStringLiteral("ev"), QStringLiteral("plan.start"));
                e.insert(QStringLiteral("id"), i % 12);
                e.insert(QStringLiteral("title"), QStringLiteral("营业准备词"));
                e.insert(QStringLiteral("reading"), 1);
                break;
            case 3:
                e.insert(QStringLiteral("ev"), QStringLiteral("reading.start"));
                e.insert(QStringLiteral("mode"), QStringLiteral("editor"));
                break;
            case 4:
                e.insert(QStringLiteral("ev"), QStringLiteral("speech.segment"));
                e.insert(
                    QStringLiteral("text"),
                    QStringLiteral("各位顾客，早上好，欢迎光临本店，今天的营业时间到晚上九点。"));
                break;
            case 5:
                e.insert(QStringLiteral("ev"), QStringLiteral("announce"));
                e.insert(QStringLiteral("text"), QStringLiteral("现在时刻八点三十分"));
                break;
            case 6:
                e.insert(QStringLiteral("ev"), QStringLiteral("bell.fail"));
                e.insert(QStringLiteral("row"), 3);
                e.insert(QStringLiteral("name"), QStringLiteral("眼保健操"));
                e.insert(QStringLiteral("reason"), QStringLiteral("missing"));
                break;
            default:
                e.insert(QStringLiteral("ev"), QStringLiteral("message"));
                e.insert(QStringLiteral("caption"), QStringLiteral("Warning"));
                e.insert(QStringLiteral("text"), QStringLiteral("文件不存在"));
                e.insert(QStringLiteral("answer"), QStringLiteral("none"));
                break;
        }
        // parseMs and the viewer both later read the file for this date, so every append has to
        // land there.
        log.append(e);
    }
}

// Reads the whole file and splits it on '\n'. A last empty piece after the final newline is not a
// JSON object and so is not counted. Returns -1 when the file cannot be opened or the count
// differs from kEvents, and main then exits with 1.
double parseMs(const QString& file) {
    QElapsedTimer t;
    t.start();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    int objects = 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (QJsonDocument::fromJson(line).isObject()) ++objects;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return objects == kEvents ? ms : -1;
}

// The timing covers the load call, the wait in a nested event loop for the loaded signal and a
// synchronous repaint of the table. So it measures reading, describing and drawing the visible
// rows.
double openMs(asrun::Fasrunlog& viewer, const QDate& day) {
    QEventLoop loop;
    QObject::connect(&viewer, &asrun::Fasrunlog::loaded, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    viewer.load(day);
    loop.exec();
    viewer.table->repaint();  // the rows on screen drawn
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    // This must be set before QApplication is built so that the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const QDate day(2026, 12, 14);
    platform::AsRunLog log(dir.filePath(QStringLiteral("logs")));
    writeDay(log, day);

    platform::RealClock clock;
    core::Services services;
    // The viewer is given the same temporary folder that holds the logs directory written above.
    services.programDir = dir.path() + QLatin1Char('/');
    services.clock = &clock;
    asrun::Fasrunlog viewer(services);
    viewer.resize(1000, 700);
    viewer.show();

    // Starting at 1e300 makes the first std::min take the first measurement; each figure is the
    // best of three rounds.
    double parse = 1e300, open = 1e300;
    for (int round = 0; round < 3; ++round) {
        const double p = parseMs(log.fileOf(day));
        // A failed parse ends the run with 1 before any figure is printed.
        if (p < 0) return 1;
        parse = std::min(parse, p);
        open = std::min(open, openMs(viewer, day));
    }
    // The viewer's summary line is printed so that the run shows what was actually loaded.
    std::printf("%s\n", qPrintable(viewer.table->lb_summary->text()));
    std::printf("read and parse %d lines: %.1f ms\n", kEvents, parse);
    std::printf("open the day in the viewer: %.1f ms (target < 1000 ms)\n", open);
    // A value above 1 means the viewer took longer than a bare read and parse.
    std::printf("ratio viewer / parse: %.2f\n", open / parse);
    return 0;
}
