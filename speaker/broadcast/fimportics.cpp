/*
 * Previews a holiday calendar file before importing it into the holidays dataset. load reads the
 * file with readIcsFile, fills gridDates and the summary, and opens the dialog without waiting. On
 * 确定, chosenRules applies the weekday and silencing choices to entries from other sources, and
 * importRules writes them, asking before it replaces hand-made rules. file_ marks a loaded,
 * unfinished import: load sets it, and each ending clears it. Every outcome, invalid, ok or
 * cancelled, is recorded once as calendar.import with its counts.
 */
#include "speaker/broadcast/fimportics.h"

#include "common/datetext.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "speaker/core/dataset.h"
#include "speaker/core/services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace broadcast {

Fimportics::Fimportics(core::Services& services, core::Dataset& holidays, QWidget* parent)
    : QDialog(parent), services_(services), ds_(holidays) {
    setObjectName(QStringLiteral("Fimportics"));
    setWindowTitle(QStringLiteral("导入节假日"));
    auto* column = new QVBoxLayout(this);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    column->addWidget(lblSummary);
    gridDates = new QTableWidget(0, 4, this);
    gridDates->setObjectName(QStringLiteral("gridDates"));
    gridDates->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("星期"),
                                          QStringLiteral("类型"), QStringLiteral("说明")});
    gridDates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridDates->verticalHeader()->hide();
    gridDates->setTabKeyNavigation(false);  // Tab leaves the grid
    gridDates->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(gridDates, 1);
    auto* form = new QFormLayout;
    cbMakeupWeekday = new QComboBox(this);
    cbMakeupWeekday->setObjectName(QStringLiteral("cbMakeupWeekday"));
    for (int d = 1; d <= 7; ++d) cbMakeupWeekday->addItem(common::weekdayName(d));
    form->addRow(QStringLiteral("补班日按"), cbMakeupWeekday);
    chkHolidayText = new QCheckBox(QStringLiteral("节假日不播文稿"), this);
    chkHolidayText->setObjectName(QStringLiteral("chkHolidayText"));
    chkHolidayBells = new QCheckBox(QStringLiteral("节假日不播铃声"), this);
    chkHolidayBells->setObjectName(QStringLiteral("chkHolidayBells"));
    chkHolidayText->setChecked(true);
    chkHolidayBells->setChecked(true);
    form->addRow(chkHolidayText);
    form->addRow(chkHolidayBells);
    column->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &Fimportics::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &Fimportics::btnCancelClick);
    // Closing the window by its box is a cancel.
    connect(this, &QDialog::rejected, this, [this] {
        if (!file_.isEmpty()) record("cancelled");
        file_.clear();
    });
    resize(560, 480);
}

bool Fimportics::load(const QString& path) {
    // Cleared first, so a failed read leaves no earlier file that 确定 or a cancel could act on.
    file_.clear();
    read_ = readIcsFile(path);
    if (!read_.error.isEmpty()) {
        // A file that cannot be used is recorded with all counts zero and result invalid; the
        // dialog never opens for it.
        services_.trace->record(QStringLiteral("calendar.import"),
                                {{QStringLiteral("file"), path},
                                 {QStringLiteral("holidays"), 0},
                                 {QStringLiteral("makeup"), 0},
                                 {QStringLiteral("skipped"), 0},
                                 {QStringLiteral("replaced"), 0},
                                 {QStringLiteral("result"), QStringLiteral("invalid")}});
        services_.prompter->showwarning(read_.error);
        return false;
    }
    file_ = path;  // the choices stay as last made: the same file again gives the same rules
    // Makes room for every entry before the loop fills the grid row by row.
    gridDates->setRowCount(int(read_.entries.size()));
    int holidays = 0, makeup = 0;
    for (int r = 0; r < int(read_.entries.size()); ++r) {
        const IcsEntry& e = read_.entries[size_t(r)];
        const DayKind kind = e.rule.kind;
        if (kind == DayKind::Makeup) ++makeup;
        // Breaks count as holidays. Special and Season entries are counted in neither total, so
        // they appear in the grid but not in the summary numbers.
        if (kind == DayKind::Holiday || kind == DayKind::Break) ++holidays;
        // Make-up and holiday entries from other sources show the plain words 补班 and 休息; entries
        // from our own files show through ruleShown.
        const QString shown = kind == DayKind::Makeup && !e.ours    ? QStringLiteral("补班")
                              : kind == DayKind::Holiday && !e.ours ? QStringLiteral("休息")
                                                                    : ruleShown(e.rule);
        const QStringList cells = {e.rule.date.toString(QStringLiteral("yyyy-MM-dd")),
                                   common::weekdayName(e.rule.date.dayOfWeek()), shown, e.summary};
        for (int c = 0; c < cells.size(); ++c)
            gridDates->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    gridDates->resizeColumnsToContents();
    // For example, 3 holidays, 1 make-up day and 2 skipped items give 找到 3 个节假日、1 个补班日 followed by
    // the note on 2 skipped items; with nothing skipped the note is left off.
    lblSummary->setText(
        QStringLiteral("找到 %1 个节假日、%2 个补班日").arg(holidays).arg(makeup) +
        (read_.skipped ? QStringLiteral("（另有 %1 项不是节假日或重复，不导入）").arg(read_.skipped)
                       : QString()));
    open();  // window-modal, not waited for: 确定 or 取消 finishes the import
    return true;
}

std::vector<CalendarRule> Fimportics::chosenRules() const {
    std::vector<CalendarRule> rules;
    for (const IcsEntry& e : read_.entries) {
        CalendarRule rule = e.rule;
        // Only Makeup and Holiday take the boxes' values. A Break from another source keeps the
        // silencing readIcsFile gave it.
        if (!e.ours) {  // our own files carry their choices
            // Combo index 0 gives weekday 1, matching the order weekdayName filled the list.
            if (rule.kind == DayKind::Makeup) rule.weekday = cbMakeupWeekday->currentIndex() + 1;
            if (rule.kind == DayKind::Holiday) {
                rule.notext = chkHolidayText->isChecked();
                rule.nomusic = chkHolidayBells->isChecked();
            }
        }
        rules.push_back(rule);
    }
    return rules;
}

// Reads file_, so callers must record before they clear it. The default counts record zeros, as
// for a cancel.
void Fimportics::record(const char* result, const ImportCounts& counts) {
    services_.trace->record(QStringLiteral("calendar.import"),
                            {{QStringLiteral("file"), file_},
                             {QStringLiteral("holidays"), counts.holidays},
                             {QStringLiteral("makeup"), counts.makeup},
                             {QStringLiteral("skipped"), counts.skipped},
                             {QStringLiteral("replaced"), counts.replaced},
                             {QStringLiteral("result"), QString::fromLatin1(result)}});
}

void Fimportics::btnOkClick() {
    // Without a loaded file, for example after a failed load, the click does nothing.
    if (file_.isEmpty()) return;
    // importRules calls the lambda with the number of dates that already have hand-made rules; a
    // yes replaces them and a no keeps them.
    ImportCounts counts = importRules(ds_, chosenRules(), [this](int handMade) {
        return services_.prompter->askyesno(
            QStringLiteral("有 %1 个日期已有手工设置的校历规则。\n要用导入的内容替换它们吗？"
                           "（选“否”则保留手工设置）")
                .arg(handMade));
    });
    // Adds the entries readIcsFile itself skipped, so the recorded and reported skipped count
    // covers both the file and the import.
    counts.skipped += read_.skipped;
    record("ok", counts);
    // Cleared before accept so the import cannot be recorded or run a second time.
    file_.clear();
    accept();
    // The summary box comes after accept, so it appears once the preview has closed.
    services_.prompter->showinfo(
        QStringLiteral("导入完成：新增节假日 %1 个、补班日 %2 个，替换 %3 个，跳过 %4 个。")
            .arg(counts.holidays)
            .arg(counts.makeup)
            .arg(counts.replaced)
            .arg(counts.skipped));
}

void Fimportics::btnCancelClick() {
    reject();  // recorded as cancelled
}

}  // namespace broadcast

#include "moc_fimportics.cpp"
