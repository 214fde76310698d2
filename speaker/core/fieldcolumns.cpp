/*
 * Adapts a Dataset to a flat Qt table model, with one row per dataset record and one column per
 * FieldColumn. The dataset's resets, inserts, removes and field changes are relayed as the model's
 * own signals. An edit arrives through setData and is checked by convert. It then either goes
 * through setValue and post on the dataset or, while edits are held, waits in held_, which
 * stored() reads before the dataset until commitHeld or discardHeld. bindCursor ties a view's
 * current row to the dataset's cursor in both directions.
 */
#include "speaker/core/fieldcolumns.h"

#include "platform/prompter/prompter.h"
#include "speaker/core/dataset.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

namespace core {

// Null or invalid reads as no. A string is yes when it is "true" in any case or parses to a
// nonzero integer, so "-1" and "1" are yes and "abc" is no. Other types go through toInt, so a
// stored -1 is yes.
bool isYes(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.toInt() != 0;
    }
    return v.toInt() != 0;
}

FieldColumns::FieldColumns(core::Dataset& dataset, std::vector<FieldColumn> columns,
                           platform::Prompter& prompter, QObject* parent)
    : QAbstractTableModel(parent), ds_(dataset), columns_(std::move(columns)), prompter_(prompter) {
    // Resets pass straight through, so views rebuild from the dataset whenever it is read again.
    connect(&ds_, &QAbstractItemModel::modelAboutToBeReset, this, &FieldColumns::beginResetModel);
    connect(&ds_, &QAbstractItemModel::modelReset, this, &FieldColumns::endResetModel);
    // Inserts and removes reuse the dataset's row range at the top level. After each one,
    // rowsChangedFrom repaints the rows below, because their record numbers have shifted.
    connect(&ds_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(&ds_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first) {
        endInsertRows();
        rowsChangedFrom(first);
    });
    connect(&ds_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
    connect(&ds_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first) {
        endRemoveRows();
        rowsChangedFrom(first);
    });
    // A change in any dataset field repaints the whole row span across every grid column, because
    // dataset columns do not map one-to-one onto grid columns. The columnCount guard keeps index()
    // from being asked for column -1.
    connect(&ds_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) {
                if (!tl.isValid() || !br.isValid() || columnCount() == 0) return;
                emit dataChanged(index(tl.row(), 0), index(br.row(), columnCount() - 1));
            });
}

// This setter and setLocked repaint every cell, and only on a real change, because flags,
// background and tooltip all depend on these two flags.
void FieldColumns::setEditable(bool on) {
    if (editable_ == on) return;
    editable_ = on;
    redrawAll();
}

void FieldColumns::setLocked(bool locked) {
    if (locked_ == locked) return;
    locked_ = locked;
    redrawAll();
}

void FieldColumns::redrawAll() {
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// A cell takes input only when the grid and the column are both editable, the column is not the
// record number, and it is not a lockable column while the grid is locked.
bool FieldColumns::writable(const FieldColumn& col) const {
    return editable_ && col.editable && col.kind != ColumnKind::RecNo && !(col.lockable && locked_);
}

void FieldColumns::rowsChangedFrom(int row) {
    // The record numbers of the rows below moved.
    if (row < rowCount() && !columns_.empty())
        emit dataChanged(index(row, 0), index(rowCount() - 1, columnCount() - 1));
}

// Matches the shown field without regard to case and returns the first match, or -1 when none
// matches; a lookup's keyField is not searched.
int FieldColumns::columnOf(const QString& field) const {
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].field.compare(field, Qt::CaseInsensitive) == 0) return int(c);
    return -1;
}

int FieldColumns::rowCount(const QModelIndex& parent) const {
    // The model is flat: a valid parent has no children.
    return parent.isValid() ? 0 : ds_.recordCount();
}

int FieldColumns::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant FieldColumns::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const FieldColumn& col = column(index.column());
    // Background, tooltip and alignment are answered before any value is read, so they also apply
    // to the record-number column and to null cells.
    if (role == Qt::BackgroundRole)
        return col.lockable && locked_ && lockedColour_.isValid() ? QVariant(lockedColour_)
                                                                  : QVariant();
    if (role == Qt::ToolTipRole)
        return col.toolTip.isEmpty() || !editable_ ? QVariant() : QVariant(col.toolTip);
    if (role == Qt::TextAlignmentRole)
        return col.alignment ? QVariant(int(*col.alignment)) : QVariant();
    // Record numbers are 1-based row positions, not stored data, so row 0 shows 1.
    if (col.kind == ColumnKind::RecNo)
        return role == Qt::DisplayRole ? QVariant(index.row() + 1) : QVariant();
    const QVariant v = stored(index.row(), index.column(), col);
    const bool null = !v.isValid() || v.isNull();
    // A formatter applies only to non-null values. The edit role uses it only when editShown is
    // set; otherwise the editor starts from the raw value handled by the switch below.
    if (col.shown && !null && (role == Qt::DisplayRole || (role == Qt::EditRole && col.editShown)))
        return col.shown(v);
    switch (col.kind) {
        case ColumnKind::Bool:
            // A Bool column shows no text and reports its state only through the check-state role,
            // with isYes deciding.
            if (role == Qt::CheckStateRole) return isYes(v) ? Qt::Checked : Qt::Unchecked;
            return {};
        case ColumnKind::Int:
            if (role == Qt::DisplayRole) return null ? QVariant() : QVariant(v.toLongLong());
            // A null integer shows as an empty cell, but its editor starts from 0.
            if (role == Qt::EditRole) return null ? 0 : v.toInt();
            return {};
        case ColumnKind::Lookup:
            if (role == Qt::DisplayRole) return v;
            // A lookup displays its result field but gives the editor the key field's value from
            // the same row.
            if (role == Qt::EditRole) return ds_.value(index.row(), ds_.fieldIndex(col.keyField));
            return {};
        default:
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return null ? QString() : v.toString();
            return {};
    }
}

QVariant FieldColumns::stored(int row, int c, const FieldColumn& col) const {
    // A held edit for this cell wins over the dataset, so the grid shows what will be written. The
    // search is skipped when nothing is held.
    if (!held_.empty()) {
        const auto it = held_.find({row, c});
        if (it != held_.end()) return it->second.converted;
    }
    return ds_.value(row, ds_.fieldIndex(col.field));
}

std::optional<QVariant> FieldColumns::convert(const FieldColumn& col, const QVariant& value) {
    // A column's own accepted function replaces the kind's rules, except for Bool, which always
    // uses the fixed readings below. A refusal by accepted shows no box; a refusal by the kind
    // rules does.
    if (col.accepted && col.kind != ColumnKind::Bool) return col.accepted(value);
    const QString text = value.toString().trimmed();
    auto refuse = [&](const char* what) -> std::optional<QVariant> {
        prompter_.message({platform::MessageKind::Error, QStringLiteral("Error"),
                           QStringLiteral("'%1' is not a valid %2 value")
                               .arg(value.toString(), QString::fromLatin1(what)),
                           QMessageBox::Ok});
        return std::nullopt;
    };
    switch (col.kind) {
        case ColumnKind::Int: {
            // Native integers pass straight through. Text is trimmed first: " 42 " stores 42, an
            // empty cell stores null, and "4.2" is refused.
            if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                return value.toInt();
            if (text.isEmpty()) return QVariant();  // an emptied cell stores null
            bool ok = false;
            const int n = text.toInt(&ok);
            if (!ok) return refuse("integer");
            return n;
        }
        case ColumnKind::Bool: {
            if (value.typeId() == QMetaType::Bool) return value;
            if (value.typeId() == QMetaType::Int) return value.toInt() != 0;
            // An integer in the text decides first ("0" is false, "-1" is true), then yes/no words
            // in any case. An empty cell is false, and any other word is refused with a box.
            static const QStringList yes{QStringLiteral("true"), QStringLiteral("√"),
                                         QStringLiteral("yes")};
            static const QStringList no{QStringLiteral("false"), QStringLiteral("no"), QString()};
            bool ok = false;
            const int n = text.toInt(&ok);
            if (ok) return n != 0;
            if (yes.contains(text, Qt::CaseInsensitive)) return true;
            if (no.contains(text, Qt::CaseInsensitive)) return false;
            return refuse("boolean");
        }
        case ColumnKind::Lookup: {
            // A key chosen from the drop-down list, or a result typed or pasted.
            if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                return value;
            return value.toString();
        }
        case ColumnKind::RecNo:
            return std::nullopt;
        default:
            // Text and Time store the value's text untrimmed; an invalid value stores null.
            return value.isValid() ? QVariant(value.toString()) : QVariant();
    }
}

bool FieldColumns::setValue(int row, int c, const QVariant& value) {
    // Column and row are checked before converting, so a refused cell raises no box. moveTo must
    // succeed because setField writes the dataset's current record.
    if (c < 0 || c >= columnCount() || !writable(column(c))) return false;
    const FieldColumn& col = column(c);
    if (row < 0 || row >= rowCount() || !ds_.moveTo(row)) return false;
    const auto v = convert(col, value);
    if (!v) return false;
    if (col.kind != ColumnKind::Lookup) return ds_.setField(col.field, *v);
    // A lookup given text is written to its result field, and a box names the value when the
    // dataset refuses it. A numeric key is written to keyField instead.
    if (v->typeId() == QMetaType::QString) {
        if (ds_.setField(col.field, *v)) return true;  // found by its result
        prompter_.message({platform::MessageKind::Error, QStringLiteral("Error"),
                           QStringLiteral("'%1' is not a valid value").arg(v->toString()),
                           QMessageBox::Ok});
        return false;
    }
    return ds_.setField(col.keyField, *v);
}

bool FieldColumns::store(int row, int c, const QVariant& value) {
    // While edits are held, the value is converted now so a bad one is refused at once, but the
    // dataset is untouched. A later edit of the same cell replaces the earlier one.
    if (holdEdits_) {
        // Lookups are shown by their result, so they are stored at once.
        if (c < 0 || c >= columnCount() || !writable(column(c)) || row < 0 || row >= rowCount() ||
            column(c).kind == ColumnKind::Lookup)
            return false;
        const auto v = convert(column(c), value);
        if (!v) return false;
        held_[{row, c}] = {value, *v};
        const QModelIndex cell = index(row, c);
        emit dataChanged(cell, cell);
        return true;
    }
    // Without holding, the value is set and posted as one step; any failure cancels the pending
    // edit so the row goes back to its stored values.
    bool ok = setValue(row, c, value) && ds_.post();
    if (!ok) ds_.cancel();
    return ok;
}

bool FieldColumns::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    // A check-box click arrives as a check state and is stored as true or false.
    if (role == Qt::CheckStateRole)
        return store(index.row(), index.column(),
                     value.toInt() == Qt::Checked ? QVariant(true) : QVariant(false));
    if (role != Qt::EditRole) return false;
    // Leaving a cell unchanged is no edit, so it does not post or set any flag.
    if (data(index, Qt::EditRole) == value) return true;
    return store(index.row(), index.column(), value);
}

bool FieldColumns::commitHeld() {
    const bool holding = std::exchange(holdEdits_, false);  // setValue writes the dataset
    bool ok = true;
    // held_ is ordered by (row, column), so begin() is the lowest row and lower_bound({row + 1,
    // 0}) is the first edit of a later row. For example, with edits at (2,1), (2,4) and (5,0), the
    // first pass writes row 2's two cells and posts them, and the second pass writes row 5.
    while (ok && !held_.empty()) {
        const int row = held_.begin()->first.first;
        auto end = held_.lower_bound({row + 1, 0});
        for (auto it = held_.begin(); ok && it != end; ++it)
            ok = setValue(row, it->first.second, it->second.typed);
        ok = ok && ds_.post();
        if (ok) {
            held_.erase(held_.begin(), end);
        } else {
            // The failed row's edits stay held, and the loop ends because ok is false.
            ds_.cancel();
        }
    }
    holdEdits_ = holding;
    return ok;
}

void FieldColumns::discardHeld() {
    // The grid is repainted only when something was held, so the cells fall back to the dataset's
    // values.
    if (held_.empty()) return;
    held_.clear();
    redrawAll();
}

QVariant FieldColumns::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal && headerAlignment_)
        return int(*headerAlignment_);
    if (role != Qt::DisplayRole) return {};
    // The vertical header numbers rows from 1, matching the record-number column.
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < columnCount() ? QVariant(column(section).header) : QVariant();
}

Qt::ItemFlags FieldColumns::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const FieldColumn& col = column(index.column());
    // A cell that is not writable stays selectable. A writable Bool cell becomes user-checkable
    // instead of editable, so it toggles on a click rather than opening an editor.
    if (!writable(col)) return f;
    if (col.kind == ColumnKind::Bool) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

void bindCursor(QTableView* view, FieldColumns* model) {
    view->setModel(model);
    core::Dataset& ds = model->dataset();
    // follow puts the view on the dataset's cursor row, keeping the current column (or column 0
    // when there is none). It does nothing when the dataset has no current row or the view is
    // already on it, which stops the two connections from feeding each other.
    auto follow = [view, model] {
        core::Dataset& d = model->dataset();
        const QModelIndex cur = view->currentIndex();
        if (d.row() < 0 || (cur.isValid() && cur.row() == d.row())) return;
        const int col = cur.isValid() ? cur.column() : 0;
        view->selectionModel()->setCurrentIndex(
            model->index(d.row(), col),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    // Only a dataChange with an empty field name is taken as a cursor move; field edits leave the
    // view where it is.
    QObject::connect(&ds, &core::Dataset::dataChange, view, [follow](const QString& field) {
        if (field.isEmpty()) follow();
    });
    QObject::connect(model, &QAbstractItemModel::modelReset, view, follow);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [view, model, follow](const QModelIndex& current) {
                         if (!current.isValid()) return;
                         core::Dataset& d = model->dataset();
                         // When the dataset refuses the move, follow puts the view back on the
                         // dataset's row.
                         if (current.row() != d.row() && !d.moveTo(current.row())) follow();
                     });
    // Aligns the view with the dataset once, at binding time.
    follow();
}

}  // namespace core

#include "moc_fieldcolumns.cpp"
