/*
 * Holds the bell timetable as rows of text cells, numbered from 1, and serves them to Qt views as
 * a table model. Rows are filled from dataset records or set cell by cell, and each change to a
 * start or end time goes through timesChanged. Start and end times that cannot form a playable
 * window show as red cells with a tooltip. openRows keeps the sorted, distinct start and end times
 * and a cached list of open rows, so repeated queries in the same span between two bounds reuse
 * that list. The cache is rebuilt when generation_ has changed.
 */
#include "speaker/bellschedule/bellgrid.h"

#include "common/timetext.h"
#include "speaker/core/volume.h"

#include <QColor>
#include <QTime>

#include <algorithm>

#include "speaker/core/dataset.h"

namespace bellschedule {

const QString BellGrid::kTick = QStringLiteral("√");
const QString BellGrid::kCross = QStringLiteral("×");

namespace {

const QString kEmpty;

// A field counts as set only if it holds a non-null value whose integer is nonzero: 1 gives a
// tick, while 0, null or an absent value give none.
bool yes(const QVariant& v) {
    return v.isValid() && !v.isNull() && v.toInt() != 0;
}

}  // namespace

const QString& BellGrid::cell(int row, int col) const {
    // Out-of-range rows and columns return the shared empty string, so the returned reference
    // always stays valid.
    if (row < 1 || row > entryRows() || col < 0 || col >= ColumnCount) return kEmpty;
    return rows_[size_t(row - 1)][size_t(col)];
}

void BellGrid::setCell(int row, int col, const QString& text) {
    if (row < 1 || row > entryRows() || col < 0 || col >= ColumnCount) return;
    QString& c = rows_[size_t(row - 1)][size_t(col)];
    // Writing the same text again does nothing: no dataChanged and no timesChanged.
    if (c == text) return;
    c = text;
    if (col == ColStart || col == ColEnd) timesChanged();
    const QModelIndex at = index(row - 1, col);
    emit dataChanged(at, at);
}

void BellGrid::setEntryRows(int n) {
    n = std::max(0, n);
    const int old = entryRows();
    if (n == old) return;
    // Any change in row count calls timesChanged, because rows enter or leave the open windows.
    timesChanged();
    if (n < old) {
        // Rows are 1-based here, model rows 0-based: shrinking from 5 to 3 removes model rows
        // 3..4.
        beginRemoveRows({}, n, old - 1);
        rows_.resize(size_t(n));
        endRemoveRows();
    } else {
        beginInsertRows({}, old, n - 1);
        rows_.resize(size_t(n));
        endInsertRows();
    }
}

void BellGrid::setRow(int row, const Cells& cells) {
    if (row < 1 || row > entryRows()) return;
    rows_[size_t(row - 1)] = cells;
    timesChanged();
    emit dataChanged(index(row - 1, 0), index(row - 1, ColumnCount - 1));
}

BellGrid::Cells BellGrid::cellsOf(const core::Dataset& entries, int r) {
    auto text = [&](const char* field) {
        const int f = entries.fieldIndex(QString::fromLatin1(field));
        // A field the dataset lacks leaves the cell empty rather than failing.
        return f < 0 ? QString() : entries.value(r, f).toString();
    };
    auto tick = [&](const char* field) {
        const int f = entries.fieldIndex(QString::fromLatin1(field));
        return f >= 0 && yes(entries.value(r, f)) ? kTick : QString();
    };
    Cells c;
    c[ColStart] = text("playtime");
    c[ColEnd] = text("endtime");
    c[ColName] = text("name");
    c[ColFile] = text("filepath");
    static const char* const days[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                       "Friday", "Saturday", "Sunday"};
    for (int d = 0; d < 7; ++d) c[size_t(ColMonday + d)] = tick(days[d]);
    c[ColModel] = text("playmodel");
    c[ColLoop] = tick("dumpplay");
    c[ColWeather] = text("weather");
    c[ColId] = text("id");
    const int volume = entries.fieldIndex(QStringLiteral("voice"));
    // A voice value that storedVolume cannot read shows as "0"; with no voice field at all the
    // cell stays empty.
    c[ColVolume] = volume < 0
                       ? QString()
                       : QString::number(core::storedVolume(entries.value(r, volume)).value_or(0));
    return c;
}

int BellGrid::columnWidth(int col) {
    static const int widths[ColumnCount] = {20, 64, 64, 140, 238, 20, 20, 20, 20,
                                            20, 20, 20, 66,  32,  48, 0,  0,  32};
    return col >= 0 && col < ColumnCount ? widths[col] : 0;
}

int BellGrid::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : entryRows();
}

int BellGrid::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BellGrid::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return cell(index.row() + 1, index.column());
    // A time that is not valid shows as such: the row does not play.
    const bool timeColumn = index.column() == ColStart || index.column() == ColEnd;
    if (timeColumn && (role == Qt::BackgroundRole || role == Qt::ToolTipRole)) {
        const WindowProblem problem = windowProblem(index.row() + 1);
        if (problem.ok()) return {};
        if (role == Qt::BackgroundRole) return QColor(192, 0, 0);
        return problem.text + QStringLiteral("，这个铃声不播放");
    }
    return {};
}

BellGrid::WindowProblem BellGrid::windowProblem(int row) const {
    const QString& start = cell(row, ColStart);
    const QString& end = cell(row, ColEnd);
    // A time must be exactly 8 characters and pass isTimeText; the start and end are then compared
    // as strings to order them.
    auto valid = [](const QString& t) { return t.size() == 8 && common::isTimeText(t); };
    if (!valid(start) || !valid(end)) return {"bad-time", QStringLiteral("开始时间或结束时间无效")};
    if (end < start)
        return {"end-before-start",
                QStringLiteral("结束时间早于开始时间（铃声不能跨过午夜，请分成两条）")};
    if (end == start) return {"zero-length", QStringLiteral("开始时间和结束时间相同")};
    const int length = QTime::fromString(start, QStringLiteral("hh:mm:ss"))
                           .secsTo(QTime::fromString(end, QStringLiteral("hh:mm:ss")));
    // Rows open only strictly between start and end, so 08:00:00 to 08:00:01 leaves no second in
    // which to play.
    if (length < 2)
        return {"too-short", QStringLiteral("开始和结束只差一秒，中间没有可以播放的时间")};
    return {};
}

bool BellGrid::spanHolds(const QString& now) const {
    if (!open_.cached) return false;
    // A result computed exactly on a bound holds only for that same time; otherwise it holds while
    // now stays strictly between the neighbouring bounds.
    if (open_.atBound) return now == open_.at;
    return (!open_.hasLow || open_.low < now) && (!open_.hasHigh || now < open_.high);
}

const std::vector<int>& BellGrid::openRows(const QString& now) const {
    if (!open_.built || open_.generation != generation_) {
        open_ = OpenWindows{};
        open_.generation = generation_;
        open_.built = true;
        for (int r = 1; r <= entryRows(); ++r) {
            // Only rows with valid times enter the windows and bounds.
            if (!hasValidTimes(r)) continue;
            open_.windows.push_back({cell(r, ColStart), cell(r, ColEnd), r});
            open_.bounds.push_back(cell(r, ColStart));
            open_.bounds.push_back(cell(r, ColEnd));
        }
        std::sort(open_.bounds.begin(), open_.bounds.end());
        open_.bounds.erase(std::unique(open_.bounds.begin(), open_.bounds.end()),
                           open_.bounds.end());
    }
    if (spanHolds(now)) return open_.rows;
    // With bounds 08:00:00 and 08:45:00 and now 08:10:00, next points to 08:45:00, so low is
    // 08:00:00, high is 08:45:00 and the row list is reused until 08:45:00.
    const auto next = std::lower_bound(open_.bounds.begin(), open_.bounds.end(), now);
    open_.atBound = next != open_.bounds.end() && *next == now;
    open_.at = now;
    open_.hasLow = next != open_.bounds.begin();
    if (open_.hasLow) open_.low = *(next - 1);
    open_.hasHigh = next != open_.bounds.end();
    if (open_.hasHigh) open_.high = *next;
    open_.rows.clear();
    for (const OpenWindows::Window& w : open_.windows)
        if (w.start < now && now < w.end) open_.rows.push_back(w.row);
    open_.cached = true;
    return open_.rows;
}

QString BellGrid::nextBound(const QString& now) const {
    openRows(now);  // the bounds are current
    // lower_bound includes now itself, so a bound equal to now is returned; the result is empty
    // when no bound lies at or after now.
    const auto next = std::lower_bound(open_.bounds.begin(), open_.bounds.end(), now);
    return next == open_.bounds.end() ? QString() : *next;
}

QVariant BellGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // One line, centred both ways.
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    static const char* const headers[ColumnCount] = {
        "",   "开始时间", "结束时间", "主题",     "歌曲或列表", "一",   "二", "三", "四",
        "五", "六",       "日",       "播放方式", "循环",       "环境", "id", "",   "音量"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(headers[section]) : QString();
}

}  // namespace bellschedule

#include "moc_bellgrid.cpp"
