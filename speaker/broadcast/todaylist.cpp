/*
 * Implements the today list as a Qt table model over rows of string cells, using grid coordinates
 * that are offset by one. Row 0 answers with the header text, and data row r is stored at
 * rows_[r-1] and shown as model row r-1. Single-cell writes go through setCell, which emits
 * dataChanged only when the text really changes, while setRows resets the whole model. shiftTimes
 * moves any time only after canShift has accepted every start and end cell, so the list is never
 * left half moved. attach sets up a view's look, including which columns kLook hides.
 */
#include "speaker/broadcast/todaylist.h"

#include "common/timetext.h"
#include "controls/grids.h"

#include <QHeaderView>
#include <QTableView>
#include <QTime>

namespace broadcast {

namespace {

// attach uses only the sign of the width: a negative width hides the column.
struct ColumnLook {
    const char* header;
    int width;  // -1: hidden
};
// Header texts (UTF-8) and the widths the grid gets at start-up.
constexpr ColumnLook kLook[TodayList::kColumns] = {
    {"", 20},         {"No", 20},       {"开始时间", 64}, {"结束时间", 64}, {"主题", 120},
    {"简述", 180},    {"一", 20},       {"二", 20},       {"三", 20},       {"四", 20},
    {"五", 20},       {"六", 20},       {"日", 20},       {"定时", 32},     {"次数", 32},
    {"间隔", 32},     {"id", -1},       {"", -1},         {"音乐", 32},     {"播放方式", -1},
    {"文稿音量", 60}, {"音乐音量", 60}, {"语速", 32},     {"语音库", 220},  {"", -1},
    {"", -1}};
}  // namespace

TodayList::TodayList(QObject* parent) : QAbstractTableModel(parent) {}

const QString& TodayList::headerText(int col) {
    // Built once, on the first call, from the UTF-8 literals; returning a reference into this
    // static array keeps at() free of copies.
    static const std::array<QString, kColumns> texts = [] {
        std::array<QString, kColumns> t;
        for (int c = 0; c < kColumns; ++c) t[size_t(c)] = QString::fromUtf8(kLook[c].header);
        return t;
    }();
    static const QString none;
    return col >= 0 && col < kColumns ? texts[size_t(col)] : none;
}

// A model reset rather than row inserts, because every row is replaced at once; views drop their
// selection and current index.
void TodayList::setRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Out-of-range cells return the member empty_, so the returned reference is always valid. For
// example, at(0, 4) is the title header, and at(1, ColId) reads rows_[0][16].
const QString& TodayList::at(int row, int col) const {
    if (col < 0 || col >= kColumns) return empty_;
    if (row == 0) return headerText(col);
    if (row < 1 || row > planRows()) return empty_;
    return rows_[size_t(row - 1)][size_t(col)];
}

bool TodayList::ticked(int row, int col) const {
    return at(row, col) == kTick;
}

// Row 0 (the header) and cells out of range are ignored. Writing equal text emits nothing, so a
// repeated mark does not repaint the view.
void TodayList::setCell(int row, int col, const QString& text) {
    if (row < 1 || row > planRows() || col < 0 || col >= kColumns) return;
    QString& cell = rows_[size_t(row - 1)][size_t(col)];
    if (cell == text) return;
    cell = text;
    const QModelIndex i = index(row - 1, col);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

// Compares text, so id 7 matches only "7", not "07" or " 7"; with duplicate ids the lowest row
// wins.
int TodayList::rowOfId(int id) const {
    const QString key = QString::number(id);
    for (int r = 1; r <= planRows(); ++r)
        if (at(r, ColId) == key) return r;
    return 0;
}

// Each start and end cell of each row goes to common::shiftStaysInDay, and a single refusal
// refuses the whole shift.
bool TodayList::canShift(int minutes) const {
    for (int r = 1; r <= planRows(); ++r)
        for (int col : {int(ColStart), int(ColEnd)})
            if (!common::shiftStaysInDay(at(r, col), minutes)) return false;
    return true;
}

void TodayList::shiftTimes(int minutes) {
    if (!canShift(minutes)) return;
    for (int r = 1; r <= planRows(); ++r) {
        for (int col : {int(ColStart), int(ColEnd)}) {
            const QString text = at(r, col).trimmed();
            // Blank cells and cells without a time of day are skipped. For example, "08:10:00"
            // shifted by -30 becomes addSecs(-1800), which gives "07:40:00".
            if (!common::isTimeText(text)) continue;
            const QTime t = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
            setCell(r, col, t.addSecs(minutes * 60).toString(QStringLiteral("hh:mm:ss")));
        }
    }
}

void TodayList::attach(QTableView* view) {
    view->setModel(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setToolTip(QStringLiteral("空格、回车、双击或右键进行选择"));
    view->verticalHeader()->hide();  // no fixed columns
    QHeaderView* header = view->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: %1; color: palette(window-text); }")
            .arg(QString::fromLatin1(controls::kMoneyGreen)));
    // Hidden columns still exist in the model; the scheduler reads id, status and the marks from
    // them through at().
    for (int c = 0; c < kColumns; ++c) view->setColumnHidden(c, kLook[c].width < 0);
    // The summary takes what the other columns leave, so the week fits a small screen.
    controls::fitGrid(view, ColContent);
}

// A flat table: any valid parent has no children.
int TodayList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : planRows();
}

int TodayList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant TodayList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    // Model rows start at 0 and grid data rows at 1, hence the +1. Only DisplayRole is answered,
    // which matches NoEditTriggers.
    return at(index.row() + 1, index.column());
}

QVariant TodayList::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header is hidden in attach, so only horizontal sections get text and centring.
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole) return headerText(section);
    return {};
}

}  // namespace broadcast

#include "moc_todaylist.cpp"
