/*
 * Holds a day's rows in a Qt table model and shows them with a kind filter, a search box and a
 * summary label. AsRunModel keeps every row in rows_ and, in shown_, the indexes of the rows that
 * pass the current kind and search. Each setter rebuilds shown_ inside a model reset, so attached
 * views read everything again. AsRunTable builds the filter bar, the view and the label, and turns
 * the combo box and the search text into setFilter calls. addDayChooser is a separate helper that
 * adds a labelled date box to a row layout.
 */
#include "speaker/log/asruntable.h"

#include <QBrush>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace asrun {

void AsRunModel::setRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // The current kind and search stay in force for the new rows, and shown_ must be rebuilt
    // before endResetModel lets views ask for rowCount again.
    refilter();
    endResetModel();
}

void AsRunModel::setFilter(std::optional<Kind> kind, const QString& search) {
    beginResetModel();
    kind_ = kind;
    // Trimming makes a search of only spaces count as empty, which shows every row.
    search_ = search.trimmed();
    refilter();
    endResetModel();
}

void AsRunModel::refilter() {
    shown_.clear();
    shown_.reserve(rows_.size());
    for (int i = 0; i < int(rows_.size()); ++i) {
        const Row& r = rows_[size_t(i)];
        // A row passes when no kind is set or its kind matches, and, with a search, when the
        // search is in `what` or `result` ignoring case, or in `time` as written; for example,
        // "08:0" keeps a row at "08:05:00".
        if (kind_ && r.kind != *kind_) continue;
        if (!search_.isEmpty() && !r.what.contains(search_, Qt::CaseInsensitive) &&
            !r.result.contains(search_, Qt::CaseInsensitive) && !r.time.contains(search_))
            continue;
        // shown_ holds indexes into rows_, not copies, in the order of rows_.
        shown_.push_back(i);
    }
}

std::vector<Row> AsRunModel::shownRows() const {
    std::vector<Row> out;
    out.reserve(shown_.size());
    for (int i : shown_) out.push_back(rows_[size_t(i)]);
    return out;
}

int AsRunModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

int AsRunModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant AsRunModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(shown_.size())) return {};
    // A view row is mapped through shown_ to its place in rows_.
    const Row& r = rows_[size_t(shown_[size_t(index.row())])];
    // The tooltip gives the same text as the cell, so a cell cut off by the column width can still
    // be read in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
            case 0:
                return r.time;
            case 1:
                return kindName(r.kind);
            case 2:
                return r.what;
            case 3:
                return r.result;
        }
    }
    // A failure row is red in all four columns.
    if (role == Qt::ForegroundRole && r.kind == Kind::Failure) return QBrush(Qt::red);
    return {};
}

QVariant AsRunModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the four horizontal titles come from columnTitles; every other header request goes to
    // the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return columnTitles().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

AsRunTable::AsRunTable(QWidget* parent) : QWidget(parent), model_(new AsRunModel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("类别"), this));
    cb_kind = new QComboBox(this);
    cb_kind->setObjectName(QStringLiteral("cb_kind"));
    cb_kind->addItem(QStringLiteral("全部"));
    // Combo index 0 is 全部 and index k+1 is Kind(k), which holds while Kind's values run from 0 to
    // kKinds-1. applyFilter undoes this offset of one.
    for (int k = 0; k < kKinds; ++k) cb_kind->addItem(kindName(Kind(k)));
    filters->addWidget(cb_kind);
    filters->addWidget(new QLabel(QStringLiteral("搜索"), this));
    ed_search = new QLineEdit(this);
    ed_search->setObjectName(QStringLiteral("ed_search"));
    ed_search->setPlaceholderText(QStringLiteral("名称、文件或文字"));
    ed_search->setClearButtonEnabled(true);
    filters->addWidget(ed_search, 1);
    layout->addLayout(filters);

    grid_log = new QTableView(this);
    grid_log->setObjectName(QStringLiteral("grid_log"));
    grid_log->setModel(model_);
    grid_log->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_log->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_log->verticalHeader()->hide();
    // Fixed widths: sizing the columns to their content would read every row of a long day.
    grid_log->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_log->setColumnWidth(0, 80);
    grid_log->setColumnWidth(1, 80);
    grid_log->setColumnWidth(2, 360);
    grid_log->horizontalHeader()->setStretchLastSection(true);
    // With tab navigation off, Tab moves focus out of the table instead of from cell to cell.
    grid_log->setTabKeyNavigation(false);
    layout->addWidget(grid_log, 1);

    lb_summary = new QLabel(this);
    lb_summary->setObjectName(QStringLiteral("lb_summary"));
    layout->addWidget(lb_summary);

    // Either change filters again with the current values of both controls.
    connect(cb_kind, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    connect(ed_search, &QLineEdit::textChanged, this, [this] { applyFilter(); });
}

void AsRunTable::applyFilter() {
    const int i = cb_kind->currentIndex();
    // An index of 0 (全部) or -1 (nothing selected) clears the kind; otherwise, for example, index 1
    // gives Kind(0), the first kind.
    model_->setFilter(i <= 0 ? std::nullopt : std::optional<Kind>(Kind(i - 1)), ed_search->text());
}

void AsRunTable::setDay(std::vector<Row> rows, const Summary& summary) {
    model_->setRows(std::move(rows));
    // This sets the summary text; a caller can replace it afterwards with setSummaryText.
    lb_summary->setText(summary.text());
}

void AsRunTable::setSummaryText(const QString& text) {
    lb_summary->setText(text);
}

QDateEdit* addDayChooser(QBoxLayout* row, QWidget* parent) {
    row->addWidget(new QLabel(QStringLiteral("日期"), parent));
    auto* day = new QDateEdit(parent);
    day->setObjectName(QStringLiteral("DateEdit1"));
    day->setCalendarPopup(true);
    day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    row->addWidget(day);
    return day;
}

}  // namespace asrun

#include "moc_asruntable.cpp"
