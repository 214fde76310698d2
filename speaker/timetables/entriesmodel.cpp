/*
 * Builds the entries grid. EntriesModel lays the shared entry columns over the entries query and,
 * in the editor's variant, adds the weather display and the file tooltip and starts the file and
 * mode columns locked. EntriesDelegate supplies the in-place editors and draws a small button in
 * the file column that picks a file for its own row. bindGrid joins a view to the model's cursor
 * and sets its selection and widths. The delegate recognises columns by the model's Column
 * numbers, so these must match the order of core::entryColumns.
 */
#include "speaker/timetables/entriesmodel.h"

#include "controls/grids.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTableView>

#include "speaker/core/dataset.h"

namespace timetables {

namespace {

// The pale green of the columns that only 修改歌曲名 unlocks (colour value 12639424).
const QColor kLockedColour(0xC0, 0xDC, 0xC0);

// The start and end columns share the hh:mm:ss line mask.
bool isTime(int column) {
    return column == EntriesModel::ColPlaytime || column == EntriesModel::ColEndtime;
}

// Only the editable variant changes the shared columns; the read-only list shows weather values
// and file paths as they are.
std::vector<core::FieldColumn> editorColumns(bool editable) {
    std::vector<core::FieldColumn> columns = core::entryColumns();
    if (editable) {
        // The pick list shows a value it does not hold as its first choice.
        columns[EntriesModel::ColWeather].shown = [](const QVariant& v) -> QVariant {
            return core::weatherChoices().contains(v.toString()) ? v
                                                                 : core::weatherChoices().first();
        };
        columns[EntriesModel::ColFile].toolTip = QStringLiteral("点击选择音乐文件");
    }
    return columns;
}

}  // namespace

EntriesModel::EntriesModel(core::Dataset& entries, bool editable, platform::Prompter& prompter,
                           QObject* parent)
    : core::FieldColumns(entries, editorColumns(editable), prompter, parent) {
    // The read-only list's model is neither editable nor locked.
    setEditable(editable);
    setLocked(editable);
    setLockedColour(kLockedColour);
}

// ---------------------------------------------------------------- in-place editors

EntriesDelegate::EntriesDelegate(std::function<void()> chooseFile, QObject* parent)
    : QStyledItemDelegate(parent), chooseFile_(std::move(chooseFile)) {}

QWidget* EntriesDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const int column = index.column();
    if (isTime(column)) {
        auto* edit = new QLineEdit(parent);
        // Each 9 demands a digit, but nothing checks ranges: 25:61:00 can be typed and is left to
        // the store's check.
        edit->setInputMask(QStringLiteral("99:99:99"));
        return edit;
    }
    if (column == EntriesModel::ColWeather) {
        auto* box = new QComboBox(parent);
        box->addItems(core::weatherChoices());
        return box;
    }
    if (column == EntriesModel::ColVolume) {
        auto* box = new QSpinBox(parent);
        // The in-grid volume allows 0 to 100; the new-entry box in the entry editor allows 25 to
        // 100.
        box->setRange(0, 100);
        return box;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void EntriesDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant v = index.data(Qt::EditRole);
    if (auto* box = qobject_cast<QComboBox*>(editor);
        box && index.column() == EntriesModel::ColWeather) {
        // A text not in the list makes findText return -1, which is raised to 0, so the first
        // choice is selected, as the column shows it.
        box->setCurrentIndex(std::max(0, box->findText(v.toString())));
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Any spin box is taken as the volume editor, since only that column creates one.
        spin->setValue(v.toInt());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && isTime(index.column())) {
        edit->setText(v.toString());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void EntriesDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor);
        box && index.column() == EntriesModel::ColWeather) {
        model->setData(index, box->currentText());
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // interpretText takes in a number that was typed but not yet accepted before the value is
        // read.
        spin->interpretText();
        model->setData(index, spin->value());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && isTime(index.column())) {
        // An incomplete mask yields a short text, which the store's check refuses.
        model->setData(index, edit->text());
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

QRect EntriesDelegate::buttonRect(const QRect& cell) {
    // The button is 20 pixels wide, or the whole cell when narrower; right() is inclusive, hence
    // the +1. Example: a cell spanning x 100 to 199 gives a button from x 180 to 199.
    const int w = std::min(20, cell.width());
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

void EntriesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // The cell's own text is painted first, then the button over its right end.
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != EntriesModel::ColFile) return;
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool EntriesDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Both press and release on the button are consumed, so the view neither starts editing nor
    // moves its selection from them; only the release acts.
    if (index.column() == EntriesModel::ColFile &&
        (event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonPress) &&
        buttonRect(option.rect).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        if (event->type() == QEvent::MouseButtonRelease && chooseFile_) {
            // The button acts on its own row.
            auto* entries = qobject_cast<EntriesModel*>(model);
            // When the query refuses the move (a pending change failed its check), the click is
            // swallowed and no file dialog opens.
            if (entries && !entries->entries().moveTo(index.row())) return true;
            chooseFile_();
        }
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---------------------------------------------------------------- the grid

void bindGrid(QTableView* view, EntriesModel* model, bool wholeRows) {
    core::bindCursor(view, model);
    // One row or cell at a time, matching the query's single cursor.
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(wholeRows ? QAbstractItemView::SelectRows
                                         : QAbstractItemView::SelectItems);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    controls::fitGrid(view, EntriesModel::ColFile);
}

}  // namespace timetables

#include "moc_entriesmodel.cpp"
