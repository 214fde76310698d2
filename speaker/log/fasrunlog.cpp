/*
 * Runs the as-run log dialog: it reads a chosen day's log file on a pool thread, describes the
 * events as rows, shows them in an AsRunTable, and exports the rows currently shown. load
 * increases a generation counter, starts the background read, and queues the result back to the
 * application object's thread. There the result is dropped if the dialog is gone or a later load
 * has started. showEvent moves each opening to today, and the date box and the refresh button both
 * lead to load.
 */
#include "speaker/log/fasrunlog.h"

#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/asrunlog.h"
#include "speaker/core/services.h"
#include "speaker/log/asruntable.h"
#include "speaker/plans/xlsxexport.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

namespace asrun {

QString logFileOf(const core::Services& services, const QDate& day) {
    return platform::logFileOf(services.programFile(QStringLiteral("logs")), day);
}

bool exportRows(const QString& path, const std::vector<Row>& rows) {
    std::vector<QStringList> cells;
    cells.reserve(rows.size());
    // Each row gives one line of cells in the table's column order, with the kind written as its
    // name.
    for (const Row& r : rows) cells.push_back({r.time, kindName(r.kind), r.what, r.result});
    return plans::writeXlsx(path, columnTitles(), cells);
}

Fasrunlog::Fasrunlog(core::Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName(QStringLiteral("Fasrunlog"));
    setWindowTitle(QStringLiteral("播出记录"));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    DateEdit1 = addDayChooser(top, this);
    btn_refresh = new QPushButton(QStringLiteral("刷新"), this);
    btn_refresh->setObjectName(QStringLiteral("btn_refresh"));
    top->addWidget(btn_refresh);
    top->addStretch(1);
    btn_export = new QPushButton(QStringLiteral("导出"), this);
    btn_export->setObjectName(QStringLiteral("btn_export"));
    btn_export->setToolTip(QStringLiteral("把表中显示的记录导出为 Excel 文件"));
    top->addWidget(btn_export);
    btn_close = new QPushButton(QStringLiteral("关闭"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    top->addWidget(btn_close);
    layout->addLayout(top);
    table = new AsRunTable(this);
    layout->addWidget(table, 1);

    // Because any date change loads the day, showEvent only has to set the date.
    connect(DateEdit1, &QDateEdit::dateChanged, this, [this](const QDate& d) { load(d); });
    connect(btn_refresh, &QPushButton::clicked, this, [this] { load(DateEdit1->date()); });
    connect(btn_export, &QPushButton::clicked, this, &Fasrunlog::exportShown);
    connect(btn_close, &QPushButton::clicked, this, &QDialog::close);
}

void Fasrunlog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Opens on today; setting the date reads it (and a shown window is read again).
    const QDate today = services_.clock->now().date();
    // setDate with an unchanged date emits no dateChanged, so in that case today is loaded
    // directly.
    if (DateEdit1->date() != today)
        DateEdit1->setDate(today);
    else
        load(today);
}

void Fasrunlog::load(const QDate& day) {
    day_ = day;
    // The counter is only read and changed on this thread; the background task only carries a copy
    // of this value for comparison.
    const int generation = ++generation_;
    table->setSummaryText(QStringLiteral("正在读取…"));
    const QString file = logFileOf(services_, day);
    // With QPointer, the queued callback can tell whether the dialog was destroyed while the file
    // was being read.
    QPointer<Fasrunlog> self(this);
    // Reading and describing a long day is disk and parsing work: never on this thread.
    QThreadPool::globalInstance()->start([self, file, generation] {
        int skipped = 0;
        QString error;
        const auto events = platform::readAsRunLog(file, &skipped, &error);
        Summary summary;
        auto rows = describe(events, &summary);
        // The summary reports the reader's count of lines that were not events, set after
        // describe.
        summary.skipped = skipped;
        // The result is queued to the application object, so the table is updated on its thread,
        // and the moved rows are owned by the callback.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, rows = std::move(rows), summary, error]() mutable {
                if (!self || generation != self->generation_) return;
                self->table->setDay(std::move(rows), summary);
                // A read error replaces the summary line, but the rows that were read are still
                // set.
                if (!error.isEmpty())
                    self->table->setSummaryText(QStringLiteral("这一天的播出记录不能读取：") +
                                                error);
                else if (summary.events == 0 && summary.skipped == 0)
                    self->table->setSummaryText(QStringLiteral("这一天没有播出记录"));
                // loaded is emitted for a read error and for an empty day too, and never for a
                // result that was dropped.
                emit self->loaded();
            },
            Qt::QueuedConnection);
    });
}

void Fasrunlog::exportShown() {
    const QString file = services_.prompter->saveFile(
        QStringLiteral("导出播出记录"), QStringLiteral("*.xlsx"),
        QStringLiteral("播出记录%1.xlsx").arg(day_.toString(QStringLiteral("yyyy-MM-dd"))),
        QStringLiteral("xlsx"));
    // An empty name means the save dialog was cancelled.
    if (file.isEmpty()) return;
    // Only the rows that pass the current filter are exported, in the order they are shown.
    if (!exportRows(file, table->model().shownRows())) {
        services_.prompter->showwarning(QStringLiteral("不能写入文件") + file +
                                        QStringLiteral("!"));
        return;
    }
    services_.prompter->showinfo(QStringLiteral("成功输出数据到") + file + QStringLiteral("!"));
}

}  // namespace asrun

#include "moc_fasrunlog.cpp"
