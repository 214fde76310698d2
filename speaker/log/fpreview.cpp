/*
 * Runs a whole-day rehearsal of the broadcast program as a child process on a private copy of the
 * program folder, then shows the run's events and the conflicts found in them. makePrivateCopy
 * builds that copy: it snapshots the database through its own connection, copies the preferences,
 * links most other entries and skips logs, backups and names that only begin with the database or
 * preferences name. startPreview resets the view, creates fresh shared cancel and progress flags,
 * and hands the copy and the child's run to platform::runInBackground. While the run lasts, a 200
 * ms timer moves the progress into the bar. The second callback then parses the output, keeps only
 * the chosen day's events, fills the table, picks a status by outcome, lists conflicts on a clean
 * finish and emits finished.
 */
#include "speaker/log/fpreview.h"

#include "common/datetext.h"
#include "platform/clock/clock.h"
#include "platform/store/backup.h"
#include "platform/store/database.h"
#include "platform/system/process.h"
#include "platform/trace/asrunlog.h"
#include "speaker/core/dm.h"
#include "speaker/core/services.h"
#include "speaker/log/asruntable.h"
#include "speaker/log/conflicts.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace asrun {

namespace {
// The database file: an entry of exactly this name is snapshotted, while any longer name that
// starts with it is skipped.
const QString kDatabase = QStringLiteral("draft.dat");
// The preferences file: an entry of exactly this name is copied, while any longer name that starts
// with it is skipped.
const QString kPreferences = QStringLiteral("setinfo.ini");
// A whole day rehearses in seconds; this only ends a child that hangs.
constexpr int kTimeLimitMs = 10 * 60 * 1000;

// A consistent snapshot of the live database through its own connection: the running program
// may be writing, and a plain file copy taken mid-write could be torn.
bool snapshotDatabase(const QString& source, const QString& target) {
    // One key, derived from the source's connection string, both opens the live file and creates
    // the new one, so the snapshot carries the same password.
    const QString key = core::DM::databasePassword(core::DM::connectionString(source));
    platform::Database from;
    platform::Database to;
    QString error;
    // The && chain short-circuits: if the source cannot be opened the target is never created, and
    // the copy runs only when both are open.
    return from.open(source, key) && to.create(target, key) &&
           platform::copyDatabase(from, to, &error);
}
}  // namespace

// Walks only the top level of `live`, hidden and system entries included, with no recursion. It
// stops at the first entry that fails, puts that entry's target path in `error` when `error` is
// non-null, and leaves in `copy` whatever was already made. An empty listing returns true having
// done nothing.
bool makePrivateCopy(const QString& live, const QString& copy, QString* error) {
    const QDir from(live);
    const QStringList names =
        from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString source = from.absoluteFilePath(name);
        const QString target = copy + QLatin1Char('/') + name;
        bool ok = true;
        // The exact-name checks come before the prefix checks, so the file itself is handled while
        // longer names built on it fall through to the skip branch.
        if (name == kDatabase) {
            ok = snapshotDatabase(source, target);
        } else if (name == kPreferences) {
            ok = QFile::copy(source, target);
        } else if (name == QLatin1String("logs") || name == QLatin1String("backup") ||
                   name.startsWith(kDatabase) || name.startsWith(kPreferences)) {
            continue;  // not the rehearsal's to read or write (journals, kept-aside copies)
        } else {
            // A link that cannot be made stops the whole copy like any other failure.
            ok = QFile::link(source, target);  // the sounds and the rest, used in place
        }
        if (!ok) {
            if (error) *error = target;
            return false;
        }
    }
    return true;
}

namespace {
// The day's kind as the rehearsal's `day` event gives it: "补班（按星期一）".
QString dayKindText(const QJsonObject& day) {
    // Only the kinds "makeup", "special", "break" and "holiday" have their own text; any other
    // kind, a missing one included, reads as an ordinary day with its weekday. Example: kind
    // "makeup", notext true, timetable "A" gives 校历：补班（按<weekday name>），不播文稿，时间表：A.
    const QString weekdayText = common::weekdayName(day.value(QStringLiteral("weekday")).toInt());
    const QString kind = day.value(QStringLiteral("kind")).toString();
    const QString timetable = day.value(QStringLiteral("timetable")).toString();
    QString text;
    if (kind == QLatin1String("makeup"))
        text = QStringLiteral("补班（按%1）").arg(weekdayText);
    else if (kind == QLatin1String("special"))
        text = QStringLiteral("特殊作息：%1").arg(timetable);
    else if (kind == QLatin1String("break"))
        text = QStringLiteral("假期");
    else if (kind == QLatin1String("holiday"))
        text = QStringLiteral("不播音日");
    else
        text = QStringLiteral("普通日（%1）").arg(weekdayText);
    QStringList silent;
    if (day.value(QStringLiteral("notext")).toBool()) silent << QStringLiteral("不播文稿");
    if (day.value(QStringLiteral("nomusic")).toBool()) silent << QStringLiteral("不播铃声");
    if (!silent.isEmpty()) text += QStringLiteral("，") + silent.join(QStringLiteral("、"));
    // The timetable is added for every kind except "special", whose base text already names it.
    if (!timetable.isEmpty() && kind != QLatin1String("special"))
        text += QStringLiteral("，时间表：") + timetable;
    return QStringLiteral("校历：") + text;
}
}  // namespace

// The progress bar runs from 0 to 1000, per mille of the day, the same scale the output handler in
// startPreview writes.
Fpreview::Fpreview(core::Services& services, QWidget* parent)
    : QDialog(parent), services_(services), progressTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("Fpreview"));
    setWindowTitle(QStringLiteral("播出预演"));
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);
    lb_day = new QLabel(this);
    lb_day->setObjectName(QStringLiteral("lb_day"));
    lb_day->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(lb_day);
    auto* top = new QHBoxLayout;
    DateEdit1 = addDayChooser(top, this);
    btn_start = new QPushButton(QStringLiteral("开始预演"), this);
    btn_start->setObjectName(QStringLiteral("btn_start"));
    top->addWidget(btn_start);
    btn_cancel = new QPushButton(QStringLiteral("取消"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    btn_cancel->setEnabled(false);
    top->addWidget(btn_cancel);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setTextVisible(false);
    top->addWidget(ProgressBar1, 1);
    btn_close = new QPushButton(QStringLiteral("关闭"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    top->addWidget(btn_close);
    layout->addLayout(top);
    lb_state = new QLabel(
        QStringLiteral(
            "选择日期后开始预演：在程序文件夹的副本上演练这一整天，不影响正在运行的节目。"),
        this);
    lb_state->setObjectName(QStringLiteral("lb_state"));
    lb_state->setWordWrap(true);
    layout->addWidget(lb_state);

    auto* split = new QSplitter(Qt::Vertical, this);
    table = new AsRunTable(split);
    auto* conflicts = new QWidget(split);
    auto* cl = new QVBoxLayout(conflicts);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new QLabel(QStringLiteral("冲突"), conflicts));
    lst_conflicts = new QListWidget(conflicts);
    lst_conflicts->setObjectName(QStringLiteral("lst_conflicts"));
    cl->addWidget(lst_conflicts, 1);
    split->addWidget(table);
    split->addWidget(conflicts);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    progressTimer_->setInterval(200);
    // progress_ is read through the member on every tick, so each tick follows the flag of the
    // latest run. Before the first run it is null and the tick does nothing.
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        if (progress_) ProgressBar1->setValue(progress_->load());
    });
    connect(btn_start, &QPushButton::clicked, this, &Fpreview::startPreview);
    connect(btn_cancel, &QPushButton::clicked, this, &Fpreview::cancelPreview);
    connect(btn_close, &QPushButton::clicked, this, &QDialog::close);
}

Fpreview::~Fpreview() {
    // The flag is shared with the background work, so it stays valid after this dialog is gone.
    // Before any run, cancelPreview does nothing.
    cancelPreview();  // the child is killed; its result finds no window
}

void Fpreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // Only the first show sets the date, so a date the user picked survives when the dialog is
    // hidden and shown again.
    DateEdit1->setDate(services_.clock->now().date().addDays(1));  // tomorrow
}

// While running, start and the date are locked, cancel is enabled, and the bar updates only while
// this flag is set.
void Fpreview::setRunning(bool running) {
    running_ = running;
    btn_start->setEnabled(!running);
    DateEdit1->setEnabled(!running);
    btn_cancel->setEnabled(running);
    if (running)
        progressTimer_->start();
    else
        progressTimer_->stop();
}

void Fpreview::cancelPreview() {
    // After a run has ended the flag still exists, so a late cancel only sets a flag that nothing
    // reads any more.
    if (cancel_) cancel_->store(true);
}

void Fpreview::startPreview() {
    // startPreview is public, so this guard matters even though the button is disabled during a
    // run.
    if (running_) return;
    const QDate day = DateEdit1->date();
    const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString live = services_.programDir;
    const QString program = services_.simProgram;
    table->setDay({}, {});
    lst_conflicts->clear();
    lb_day->clear();
    ProgressBar1->setValue(0);
    lb_state->setText(QStringLiteral("正在预演 %1 …").arg(dayText));
    setRunning(true);
    // Fresh flags for each run, so a cancel set during an earlier run cannot stop this one. The
    // local copies captured below keep them alive for as long as the thread needs them.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    progress_ = std::make_shared<std::atomic<int>>(0);
    auto cancel = cancel_;
    auto progress = progress_;
    // Midnight of the chosen day, the zero point for progress.
    const QDateTime dayStart(day, QTime(0, 0));

    struct Outcome {
        platform::ProcessResult result;
        QString copyError;
    };
    // Shared by the two callbacks: the worker writes copyError and the completion reads it.
    auto outcome = std::make_shared<Outcome>();
    // Copying, the child's run and the removal of the copy all happen on a thread of their own.
    platform::runInBackground(
        this,
        [=] {
            // QTemporaryDir removes its directory when it leaves scope at the end of this lambda,
            // that is, after the child's run has returned.
            QTemporaryDir copy;
            if (!copy.isValid() || !makePrivateCopy(live, copy.path(), &outcome->copyError)) {
                // When the temporary directory itself is invalid, makePrivateCopy was never
                // called, so the directory's path is stored as the error. The default result
                // returned here is never reported, because a copy error is checked first.
                if (outcome->copyError.isEmpty()) outcome->copyError = copy.path();
                return platform::ProcessResult{};
            }
            // The child gets the copy as its folder and as its working directory, the day as
            // yyyy-MM-dd, and kTimeLimitMs.
            platform::ProcessSpec spec{
                program,
                {QStringLiteral("--folder"), copy.path(), QStringLiteral("--day"), dayText},
                copy.path(),
                kTimeLimitMs};
            // Progress: the time of the last whole line the child wrote.
            auto pending = std::make_shared<QByteArray>();
            // Chunks can split lines, so bytes collect in pending and only the last complete line
            // is parsed. Earlier complete lines are dropped with it, and an unfinished tail waits
            // for the next chunk. Example: pending "a\nb\nc" gives end 3 and start 2, so "b" is
            // parsed and "c" remains.
            auto onOutput = [pending, progress, dayStart](const QByteArray& chunk) {
                pending->append(chunk);
                const qsizetype end = pending->lastIndexOf('\n');
                if (end < 0) return;
                const qsizetype start = pending->lastIndexOf('\n', end - 1) + 1;
                const QJsonDocument doc = QJsonDocument::fromJson(pending->mid(start, end - start));
                pending->remove(0, end + 1);
                const QDateTime t = QDateTime::fromString(
                    doc.object().value(QStringLiteral("t")).toString().left(19),
                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                // Seconds since midnight, scaled to per mille and clamped to 0..1000. Example: t
                // "2024-05-06 12:00:00" gives 43200*1000/86400 = 500. A line with no valid t
                // leaves progress unchanged, and left(19) drops anything after the seconds.
                if (t.isValid())
                    progress->store(
                        int(std::clamp<qint64>(dayStart.secsTo(t) * 1000 / 86400, 0, 1000)));
            };
            // The cancel flag and the output handler go to runProcess; its result is what the
            // completion callback receives.
            return platform::runProcess(spec, cancel.get(), onOutput);
        },
        [this, outcome, dayText](const platform::ProcessResult& result) {
            setRunning(false);
            using O = platform::ProcessResult::Outcome;
            int skipped = 0;
            // skipped counts the lines parseAsRunLines could not use; it overrides the value
            // describe leaves in the summary.
            auto events = platform::parseAsRunLines(result.output, &skipped);
            // The rehearsal ends at the first moment of the next day, which belongs to it.
            std::erase_if(events, [&dayText](const QJsonObject& e) {
                // Events without a t fail the prefix test as well and are dropped.
                return !e.value(QStringLiteral("t")).toString().startsWith(dayText);
            });
            // When several day events arrive, the last one sets the label.
            for (const auto& e : events)
                if (e.value(QStringLiteral("ev")).toString() == QLatin1String("day"))
                    lb_day->setText(dayKindText(e));
            Summary summary;
            auto rows = describe(events, &summary);
            summary.skipped = skipped;
            // The table is filled on every outcome, so even a failed or cancelled run shows the
            // events it produced.
            table->setDay(std::move(rows), summary);
            // The order of checks matters: a copy failure comes first because its result is a
            // default one, then cancel, then a failed start, then any unclean end, and only after
            // all of these success.
            if (!outcome->copyError.isEmpty()) {
                lb_state->setText(QStringLiteral("预演失败：不能建立程序文件夹的副本（%1）。")
                                      .arg(outcome->copyError));
            } else if (result.outcome == O::Cancelled) {
                lb_state->setText(QStringLiteral("预演已取消。"));
            } else if (result.outcome == O::NotStarted) {
                lb_state->setText(
                    QStringLiteral("预演失败：不能启动预演程序 %1。").arg(services_.simProgram));
            } else if (result.outcome != O::Finished || result.exitStatus != 0) {
                // The child's own last message says why, when it had one.
                QString why;
                // The last message event wins.
                for (const auto& e : events)
                    if (e.value(QStringLiteral("ev")).toString() == QLatin1String("message"))
                        why = e.value(QStringLiteral("text")).toString();
                lb_state->setText(
                    QStringLiteral("预演失败：预演程序%1%2。正在运行的节目不受影响。")
                        .arg(result.outcome == O::Crashed ? QStringLiteral("意外终止")
                             : result.outcome == O::TimedOut
                                 ? QStringLiteral("超时")
                                 : QStringLiteral("出错（%1）").arg(result.exitStatus),
                             why.isEmpty() ? QString() : QStringLiteral("：") + why));
            } else {
                // The bar is set full only on a clean finish; otherwise it keeps the last progress
                // reached.
                ProgressBar1->setValue(1000);
                // Conflicts are searched and listed only when the child finished with exit status
                // 0.
                const auto conflicts = findConflicts(events);
                for (const Conflict& c : conflicts) {
                    auto* item = new QListWidgetItem(
                        QStringLiteral("%1  %2：%3").arg(c.time, typeName(c.type), c.text),
                        lst_conflicts);
                    item->setForeground(Qt::red);
                }
                lb_state->setText(conflicts.empty()
                                      ? QStringLiteral("%1 预演完成，没有发现冲突。").arg(dayText)
                                      : QStringLiteral("%1 预演完成，发现 %2 处冲突。")
                                            .arg(dayText)
                                            .arg(conflicts.size()));
            }
            // Emitted on every path, including cancel and copy failure.
            emit finished();
        });
}

}  // namespace asrun

#include "moc_fpreview.cpp"
