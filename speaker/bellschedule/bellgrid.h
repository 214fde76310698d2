#pragma once
// SGrid2: today's copy of the active timetable, one row per entry with its played mark. The
// header row of the grid is the model's header; grid row r (1-based, as the scheduler counts
// them) is model row r - 1. Cells are the state the scheduler reads and writes.

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <vector>

namespace core {
class Dataset;
}

namespace bellschedule {

class BellGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColMark = 0,
        ColStart = 1,
        ColEnd = 2,
        ColName = 3,
        ColFile = 4,
        ColMonday = 5,  // to ColSunday = 11
        ColSunday = 11,
        ColModel = 12,
        ColLoop = 13,
        ColWeather = 14,
        ColId = 15,
        ColSpare = 16,  // hidden, never filled
        ColVolume = 17,
        ColumnCount = 18
    };
    using Cells = std::array<QString, ColumnCount>;

    static const QString kTick;   // "√"
    static const QString kCross;  // "×"

    using QAbstractTableModel::QAbstractTableModel;

    // Entry rows (the grid without its header row).
    int entryRows() const { return int(rows_.size()); }
    // A cell of grid row `row` (1 .. entryRows()); empty outside.
    const QString& cell(int row, int col) const;
    void setCell(int row, int col, const QString& text);
    // Keeps rows 1 .. n (new rows are empty); 0 leaves the header row only.
    void setEntryRows(int n);
    void setRow(int row, const Cells& cells);
    void clear() { setEntryRows(0); }

    // Why grid row `row` can never ring; ok() when it can.
    struct WindowProblem {
        const char* reason = nullptr;  // the trace's word: bad-time, end-before-start, ...
        QString text;                  // what the user reads
        bool ok() const { return reason == nullptr; }
    };
    // A bell plays while start < now < end, in whole seconds of one day: it needs both times
    // as "hh:mm:ss" (an empty start would compare as midnight), an end after the start (a
    // window cannot run across midnight) and at least one whole second between them.
    WindowProblem windowProblem(int row) const;
    bool hasValidTimes(int row) const { return windowProblem(row).ok(); }
    // The rows (1-based, in order) whose window holds `now` ("hh:mm:ss"): valid times with
    // start < now < end. The set only changes where `now` meets an entry's time, so it is
    // worked out again only then or when a time or the rows change: the 100 ms check costs the
    // same for ten entries as for thousands.
    const std::vector<int>& openRows(const QString& now) const;
    // The first entry time at or after `now` (empty when none): openRows(now) stays the same
    // until the clock reads it (or the second after it, when `now` is an entry time).
    QString nextBound(const QString& now) const;
    // The cells of the current row of a dataset of table sch_det, with the mark cleared.
    static Cells cellsOf(const core::Dataset& entries, int datasetRow);
    // Widths of the columns as the grid shows them (0: hidden).
    static int columnWidth(int col);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // The open rows of the span of `now` between two neighbouring entry times (or at one).
    struct OpenWindows {
        quint64 generation = 0;
        bool built = false;
        std::vector<QString> bounds;  // every valid start and end time, sorted, once each
        struct Window {
            QString start, end;
            int row;
        };
        std::vector<Window> windows;  // the rows with valid times, in row order
        bool cached = false;
        bool atBound = false;  // `at` is an entry time: the set holds for that second only
        QString at;
        bool hasLow = false, hasHigh = false;  // the span is (low, high), open at both ends
        QString low, high;
        std::vector<int> rows;
    };
    bool spanHolds(const QString& now) const;
    void timesChanged() { ++generation_; }

    std::vector<Cells> rows_;
    quint64 generation_ = 1;  // counts changes of the times and of the rows
    mutable OpenWindows open_;
};

}  // namespace bellschedule
