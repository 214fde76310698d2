// The day preview of the shipped database's busiest weekday (the weekday with the most plans
// and timetable entries), its wall time against a bare speaker-sim run of the same day on a
// copy of the same folder, in the same run; each measured twice, the faster counts.
#include "platform/clock/realclock.h"
#include "platform/store/database.h"
#include "platform/store/statement.h"
#include "platform/system/process.h"
#include "speaker/core/dm.h"
#include "speaker/core/services.h"
#include "speaker/log/asruntable.h"
#include "speaker/log/fpreview.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The first column of the first row as an int; 0 when the statement fails or returns no row.
int countRows(platform::Database& db, const QString& sql) {
    platform::Statement st(db, sql);
    return st.ok() && st.step() == platform::StepResult::Row ? st.value(0).toInt() : 0;
}

// The next date (from tomorrow) on the weekday with the most plans and entries.
QDate busiestDay(const QString& database) {
    platform::Database db;
    // On failure the invalid date makes main exit with 1.
    if (!db.open(database, core::DM::databasePassword(core::DM::connectionString(database))))
        return {};
    // Monday first, so index d + 1 matches Qt's dayOfWeek, where 1 is Monday.
    static const char* const kDays[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                         "Friday", "Saturday", "Sunday"};
    int best = 0, bestCount = -1;
    for (int d = 0; d < 7; ++d) {
        const QString day = QString::fromLatin1(kDays[d]);
        // Rows with -1 in that weekday's column are counted in both the plan and timetable tables.
        const int n =
            countRows(db, QStringLiteral("select count(*) from draft where %1 = -1").arg(day)) +
            countRows(db, QStringLiteral("select count(*) from sch_det where %1 = -1").arg(day));
        // Strict comparison keeps the earlier weekday on a tie; bestCount starting at -1 lets
        // Monday win even with no rows at all.
        if (n > bestCount) {
            best = d + 1;
            bestCount = n;
        }
    }
    std::printf("busiest weekday: %d (%d plans and entries)\n", best, bestCount);
    // Starts tomorrow, so today is never chosen; if today is Wednesday and Wednesday is busiest,
    // the date is seven days ahead.
    QDate date = QDate::currentDate().addDays(1);
    while (date.dayOfWeek() != best) date = date.addDays(1);
    return date;
}

// Each call copies the live folder to a fresh temporary one, so speaker-sim never writes the live
// data; the copy happens before the timer starts and is not timed. Returns -1 when the copy or the
// run fails.
double bareRunMs(const QString& live, const QDate& day, int* lines) {
    QTemporaryDir copy;
    QString error;
    if (!asrun::makePrivateCopy(live, copy.path(), &error)) return -1;
    QElapsedTimer t;
    t.start();
    const platform::ProcessResult r =
        platform::runProcess({QStringLiteral(SPEAKER_SIM_PROGRAM),
                              {QStringLiteral("--folder"), copy.path(), QStringLiteral("--day"),
                               day.toString(QStringLiteral("yyyy-MM-dd"))},
                              copy.path(),
                              -1});
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *lines = int(r.output.count('\n'));
    return r.ok() ? ms : -1;
}

// Blocks in a local event loop until the preview signals finished; the connection is made before
// starting so the signal quits this loop.
double previewMs(asrun::Fpreview& preview) {
    QEventLoop loop;
    QObject::connect(&preview, &asrun::Fpreview::finished, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    preview.startPreview();
    loop.exec();
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, so the widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The "live" folder: a copy of the staged one, so nothing of the build is touched.
    QTemporaryDir live;
    QString error;
    if (!asrun::makePrivateCopy(QStringLiteral(SPEAKER_PROGRAM_DIR), live.path(), &error)) {
        std::fprintf(stderr, "cannot copy the program folder: %s\n", qPrintable(error));
        return 1;
    }
    const QDate day = busiestDay(live.filePath(QStringLiteral("draft.dat")));
    if (!day.isValid()) return 1;

    platform::RealClock clock;
    core::Services services;
    services.programDir = live.path() + QLatin1Char('/');
    services.clock = &clock;
    services.simProgram = QStringLiteral(SPEAKER_SIM_PROGRAM);
    asrun::Fpreview preview(services);
    preview.show();
    // The preview runs for the date in this field.
    preview.DateEdit1->setDate(day);

    // Large starting values so the first round's times always replace them.
    double bare = 1e300, shown = 1e300;
    int lines = 0;
    // Bare run and preview alternate within each round, so both face similar conditions; the
    // faster of two counts for each.
    for (int round = 0; round < 2; ++round) {
        const double b = bareRunMs(live.path(), day, &lines);
        const double p = previewMs(preview);
        if (b < 0) {
            std::fprintf(stderr, "the bare rehearsal failed\n");
            return 1;
        }
        bare = std::min(bare, b);
        shown = std::min(shown, p);
    }
    std::printf("day %s: %d events, %d conflicts; %s\n",
                qPrintable(day.toString(QStringLiteral("yyyy-MM-dd"))), lines,
                preview.lst_conflicts->count(), qPrintable(preview.lb_state->text()));
    std::printf("bare speaker-sim --day: %.0f ms\n", bare);
    std::printf("preview (copy, child, table, conflicts): %.0f ms\n", shown);
    // Above 1 means the preview costs more than speaker-sim alone.
    std::printf("ratio preview / bare: %.2f (target <= 1.3)\n", shown / bare);
    return 0;
}
