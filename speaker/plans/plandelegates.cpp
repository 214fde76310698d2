/*
 * Item delegates for the plans grid. TimeDelegate edits a cell through a line edit masked to a
 * time pattern, and TitleDelegate lets the user pick a text from the texts dataset and stores its
 * ID. ButtonCellDelegate draws a "..." button at the right of a cell and reports clicks on it, by
 * row, through its callback. The texts dataset is read each time a title editor opens, so the
 * choice list follows the current texts.
 */
#include "speaker/plans/plandelegates.h"

#include "speaker/core/dataset.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace plans {

QWidget* TimeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex&) const {
    auto* edit = new QLineEdit(parent);
    // Each 9 demands a digit and the colons are fixed, e.g. 08:30:00; the mask checks only that
    // digits are present.
    edit->setInputMask(QStringLiteral("99:99:99"));
    return edit;
}

TitleDelegate::TitleDelegate(core::Dataset& texts, QObject* parent)
    : QStyledItemDelegate(parent), texts_(texts) {}

QWidget* TitleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex&) const {
    auto* box = new QComboBox(parent);
    // Field positions are looked up by name; each record becomes an entry shown as "ID  title"
    // with the ID as item data, e.g. ID 3 titled 新闻 shows "3  新闻".
    const int id = texts_.fieldIndex(QStringLiteral("ID"));
    const int title = texts_.fieldIndex(QStringLiteral("title"));
    for (int r = 0; r < texts_.recordCount(); ++r) {
        const QVariant key = texts_.value(r, id);
        box->addItem(key.toString() + QStringLiteral("  ") + texts_.value(r, title).toString(),
                     key);
    }
    return box;
}

void TitleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    // The cell's edit value is compared as a 64-bit integer with each item's ID; a null or invalid
    // value, or an ID not in the list, leaves no item selected.
    const QVariant key = index.data(Qt::EditRole);
    for (int i = 0; i < box->count(); ++i)
        if (key.isValid() && !key.isNull() && box->itemData(i).toLongLong() == key.toLongLong()) {
            box->setCurrentIndex(i);
            return;
        }
    box->setCurrentIndex(-1);
}

void TitleDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    // With no item chosen the cell keeps its old value.
    if (box->currentIndex() < 0) return;
    model->setData(index, box->currentData().toInt(), Qt::EditRole);
}

ButtonCellDelegate::ButtonCellDelegate(std::function<void(int)> pressed, QObject* parent)
    : QStyledItemDelegate(parent), pressed_(std::move(pressed)) {}

QRect ButtonCellDelegate::buttonRect(const QRect& cell) {
    // The button is 22 pixels wide, or half the cell when narrower; e.g. a 30-pixel cell at x
    // 0..29 gives w 15 and a button from x 15, 14 wide, inset one pixel top and bottom.
    const int w = std::min(22, cell.width() / 2);
    return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
}

void ButtonCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    // The cell's own content is painted only left of the button, so it does not run under it.
    cell.rect.setRight(buttonRect(option.rect).left() - 1);
    QStyledItemDelegate::paint(painter, cell, index);
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("...");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget* w = option.widget;
    (w ? w->style() : QApplication::style())
        ->drawControl(QStyle::CE_PushButton, &button, painter, w);
}

bool ButtonCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress ||
        event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Presses, double clicks and releases on the button are all consumed so they neither
        // select nor start editing; only the release calls the callback.
        if (buttonRect(option.rect).contains(mouse->position().toPoint())) {
            if (event->type() == QEvent::MouseButtonRelease && pressed_) pressed_(index.row());
            return true;
        }
    }
    // Other events reach the base class with the same narrowed rect used for painting.
    QStyleOptionViewItem cell = option;
    cell.rect.setRight(buttonRect(option.rect).left() - 1);
    return QStyledItemDelegate::editorEvent(event, model, cell, index);
}

QSize ButtonCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Widened by 24 pixels to leave room for the button.
    s.rwidth() += 24;
    return s;
}

}  // namespace plans

#include "moc_plandelegates.cpp"
