#pragma once
// A grid's view of a dataset: chosen fields in a chosen order under their own headers, the
// record number as a column, Yes/No fields as check boxes, a lookup shown by its result and
// edited by its key. Every edit goes through the dataset's post and its checks; a refused
// edit is cancelled, so the grid always shows what is stored. A grid may instead hold its
// edits until they are written together (a dialog's 保存) or dropped (取消). Every grid over a
// table uses it: the plan editor's, the speech pauses, the holiday list, the timetable
// entries and their temporary edit, the time announcements and their edit dialog.

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QTableView;

namespace core {
class Dataset;
}
namespace platform {
class Prompter;
}

namespace core {

enum class ColumnKind { RecNo, Text, Time, Int, Bool, Lookup };

struct FieldColumn {
    QString header;
    QString field;  // the field shown (for a lookup: its result field)
    ColumnKind kind = ColumnKind::Text;
    QString keyField = {};  // a lookup's key field, the one that is written
    bool editable = true;
    // What the cell shows for a stored value (not null); unset: the value itself.
    std::function<QVariant(const QVariant&)> shown = {};
    bool editShown = false;  // its editor starts from the shown value too
    // What a typed value stores; nothing refuses it without a word. Unset: the kind decides.
    std::function<std::optional<QVariant>(const QVariant&)> accepted = {};
    // Read-only and shaded while the grid is locked (see FieldColumns::setLocked).
    bool lockable = false;
    QString toolTip = {};
    std::optional<Qt::Alignment> alignment = {};  // of the cells; unset: the view's default
};

class FieldColumns : public QAbstractTableModel {
    Q_OBJECT
public:
    FieldColumns(core::Dataset& dataset, std::vector<FieldColumn> columns,
                 platform::Prompter& prompter, QObject* parent = nullptr);

    core::Dataset& dataset() { return ds_; }
    const FieldColumn& column(int c) const { return columns_.at(std::size_t(c)); }
    int columnOf(const QString& field) const;

    // A grid that is not editable shows its values only (the holiday list until 修改).
    void setEditable(bool on);
    bool editable() const { return editable_; }
    // The lockable columns: read-only and shaded `colour` while locked.
    void setLocked(bool locked);
    bool locked() const { return locked_; }
    void setLockedColour(const QColor& colour) { lockedColour_ = colour; }
    void setHeaderAlignment(Qt::Alignment alignment) { headerAlignment_ = alignment; }

    // Held edits: a stored value is checked as usual but kept here, shown in the grid, until
    // commitHeld() posts it or discardHeld() drops it. The rows are taken as they stand: the
    // dataset must not be read again meanwhile.
    void setHoldEdits(bool on) { holdEdits_ = on; }
    bool hasHeldEdits() const { return !held_.empty(); }
    // Posts the held edits row by row; false when a row could not be stored (the dataset has
    // said why): that row and the ones after it stay held to try again.
    bool commitHeld();
    void discardHeld();

    // Stores `value` (typed, pasted or chosen) into column `c` of `row` and posts. False when
    // the value does not convert (an error box says so), the checks refuse it, or the row
    // is not there; the pending edit is cancelled then.
    bool store(int row, int c, const QVariant& value);
    // Stores without posting (a batch posts each row itself); false when not stored.
    bool setValue(int row, int c, const QVariant& value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::optional<QVariant> convert(const FieldColumn& col, const QVariant& value);
    void rowsChangedFrom(int row);
    void redrawAll();
    bool writable(const FieldColumn& col) const;
    QVariant stored(int row, int c, const FieldColumn& col) const;

    struct Held {
        QVariant typed;      // as given, stored again by setValue on commit
        QVariant converted;  // what the grid shows meanwhile
    };

    core::Dataset& ds_;
    std::vector<FieldColumn> columns_;
    platform::Prompter& prompter_;
    bool editable_ = true;
    bool locked_ = false;
    QColor lockedColour_;
    std::optional<Qt::Alignment> headerAlignment_;
    bool holdEdits_ = false;
    std::map<std::pair<int, int>, Held> held_;  // (row, column) → the held edit
};

// Keeps a view's current row and a dataset's cursor together: a row chosen in the view moves
// the dataset (a refused move puts the view back); a move of the dataset moves the view.
void bindCursor(QTableView* view, FieldColumns* model);

// Plain Yes/No reading of a field value (true is stored as -1).
bool isYes(const QVariant& v);

}  // namespace core
