/*
 * Turns the holiday table into the day's no-text and no-music flags, and drives the Grid3 list
 * over that table. HolidayGridModel shows the rows through FieldColumns, with the date column
 * reduced to its day and invalid dates refused on entry. HolidayList attaches the model to a view
 * and keeps it read-only until a password hook unlocks it. It adds rows through a dialog and
 * deletes the current row on request or Ctrl+Delete. Every post or delete on the dataset
 * re-evaluates today through the calendar's evaluateDay and hands the plan to the window's setDay
 * hook.
 */
#include "speaker/broadcast/holidays.h"

#include "controls/grids.h"
#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "speaker/core/dataset.h"
#include "speaker/core/services.h"

#include <QDateTime>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace broadcast {

namespace {
// Used only by attach to size the grid's minimum height.
constexpr int kRowsInSight = 8;

}  // namespace

// A null or invalid variant gives an invalid date. Date and date-time values give their calendar
// day directly. Anything else is read as text.
QDate holidayDate(const QVariant& stored) {
    if (!stored.isValid() || stored.isNull()) return {};
    if (stored.typeId() == QMetaType::QDate) return stored.toDate();
    if (stored.typeId() == QMetaType::QDateTime) return stored.toDateTime().date();
    // "yyyy-MM-dd", optionally followed by a time of day (which has no meaning here).
    const QString text = stored.toString().trimmed();
    // Text longer than the date must continue with a space or 'T', as in "yyyy-MM-dd hh:mm" or
    // "yyyy-MM-ddThh:mm". A digit in that position means the text is not this format, so it is
    // refused rather than cut.
    if (text.size() > 10 && text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T')) return {};
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

// Only the two flags are kept from the evaluated day; its kind and timetable are dropped.
HolidayFlags evaluateHolidays(const core::Dataset& holidays, const QDate& today) {
    const DayPlan day = evaluateDay(readRules(holidays), today);
    return {day.notext, day.nomusic};
}

// ---------------------------------------------------------------- Grid3's model

namespace {
// The order here must match HolidayGridModel::Column, since attach and showCurrent address columns
// by those enum values.
std::vector<core::FieldColumn> holidayColumns() {
    using K = core::ColumnKind;
    core::FieldColumn date{QStringLiteral("日期"), QStringLiteral("date")};
    // Only the day counts: a stored time of day is not shown.
    date.shown = [](const QVariant& v) -> QVariant {
        const QDate day = holidayDate(v);
        return day.isValid() ? QVariant(day.toString(QStringLiteral("yyyy-MM-dd"))) : v;
    };
    // A date that is not one is refused rather than stored as text no day matches.
    date.editShown = true;
    // Empty text is passed through as given, so a cell can be cleared. Otherwise the trimmed text
    // is stored as typed, not rewritten into the "yyyy-MM-dd" form.
    date.accepted = [](const QVariant& v) -> std::optional<QVariant> {
        const QString text = v.toString().trimmed();
        if (text.isEmpty()) return v;
        if (!holidayDate(text).isValid()) return std::nullopt;
        return text;
    };
    // The record-number column has no field name; "文稿" and "音乐" are shown as booleans over the txt
    // and mp3 fields.
    return {{QStringLiteral("No"), {}, K::RecNo},
            {QStringLiteral("备注"), QStringLiteral("remark")},
            std::move(date),
            {QStringLiteral("文稿"), QStringLiteral("txt"), K::Bool},
            {QStringLiteral("音乐"), QStringLiteral("mp3"), K::Bool}};
}
}  // namespace

HolidayGridModel::HolidayGridModel(core::Dataset& holidays, platform::Prompter& prompter,
                                   QObject* parent)
    : core::FieldColumns(holidays, holidayColumns(), prompter, parent) {
    // The model starts locked; only SB_modiClick makes it editable.
    setEditable(false);
    setHeaderAlignment(Qt::AlignCenter);
}

// ---------------------------------------------------------------- the list

HolidayList::HolidayList(core::Services& services, core::Dataset& holidays, Hooks hooks,
                         QObject* parent)
    : QObject(parent),
      services_(services),
      ds_(holidays),
      hooks_(std::move(hooks)),
      model_(holidays, *services.prompter) {
    // An edited list takes effect at once, so a date entered for today silences today.
    connect(&ds_, &core::Dataset::afterPost, this, &HolidayList::evaluate);
    // Connected after evaluate, so the flags are updated before the grid moves to the stored row.
    // A delete leaves no row to show, so only evaluate follows it.
    connect(&ds_, &core::Dataset::afterPost, this, &HolidayList::showCurrent);
    connect(&ds_, &core::Dataset::afterDelete, this, &HolidayList::evaluate);
}

// grid_ becomes null when the view is destroyed, while gridObject_ keeps the plain address for the
// event filter's comparison.
void HolidayList::attach(QTableView* grid) {
    grid_ = grid;
    gridObject_ = grid;
    grid->setModel(&model_);
    grid->verticalHeader()->hide();
    controls::fitGrid(grid, HolidayGridModel::ColRemark);
    grid->setStyleSheet(QStringLiteral("QTableView { background: teal; }"));
    grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: %1; }")
            .arg(QString::fromLatin1(controls::kMoneyGreen)));
    // Lets eventFilter catch Ctrl+Delete before the view handles the key.
    grid->installEventFilter(this);
    // At least eight rows in sight, so a date just added is seen among its neighbours.
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() +
                           kRowsInSight * grid->verticalHeader()->defaultSectionSize() +
                           2 * grid->frameWidth());
    // Also resets the view's edit triggers, so a newly attached grid is read-only whatever the
    // model's state was.
    lock();
}

void HolidayList::showCurrent() {
    // Nothing happens without a grid or when the dataset has no current row. The dataset row is
    // used as the model row unchanged.
    if (!grid_ || ds_.row() < 0) return;
    const QModelIndex index = model_.index(ds_.row(), HolidayGridModel::ColRemark);
    grid_->setCurrentIndex(index);
    grid_->scrollTo(index);
}

void HolidayList::lock() {
    model_.setEditable(false);
    if (grid_) grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void HolidayList::SB_modiClick() {
    // A missing password hook counts as a refusal.
    if (!hooks_.confirmPassword || !hooks_.confirmPassword()) return;
    model_.setEditable(true);
    if (grid_)
        grid_->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    if (hooks_.status)
        hooks_.status(
            QStringLiteral("不播音日期现在可以修改：双击单元格修改，Ctrl+Delete "
                           "删除选中的日期；换页后恢复只读"));
}

void HolidayList::SB_addClick() {
    if (!hooks_.confirmPassword || !hooks_.confirmPassword()) return;
    QDialog* dialog = hooks_.addDialog ? hooks_.addDialog() : nullptr;
    if (!dialog) return;
    // The count taken before the modal dialog gives the number of rows it stored. For example, 3
    // before and 5 after reports 2; if nothing was added, no status is shown.
    const int before = ds_.recordCount();
    services_.prompter->exec(*dialog);
    if (hooks_.status && ds_.recordCount() > before)
        hooks_.status(QStringLiteral("已增加 %1 个不播音日期").arg(ds_.recordCount() - before));
}

void HolidayList::SB_delClick() {
    // A locked list first asks for the password as "修改" does. If that is refused, the list stays
    // locked and nothing is deleted.
    if (!model_.editable()) {
        SB_modiClick();
        if (!model_.editable()) return;
    }
    deleteCurrent();
}

void HolidayList::deleteCurrent() {
    // The view's current row is taken as the dataset row; if moveTo fails, nothing is removed.
    if (!model_.editable() || !grid_ || ds_.isEmpty()) return;
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid()) return;
    if (!services_.prompter->askyesno(QStringLiteral("确定要删除这一天吗？"))) return;
    if (ds_.moveTo(current.row())) ds_.remove();
}

bool HolidayList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gridObject_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            deleteCurrent();
            // The key is consumed, so the view never also handles this Delete.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void HolidayList::evaluate() {
    // Today is taken from the services clock, not the system's, and nothing is evaluated without a
    // setDay hook.
    if (hooks_.setDay) hooks_.setDay(dayOf(services_.clock->now().date()));
}

// The rules are reread from the dataset on every call, so the result always reflects the table as
// it stands.
DayPlan HolidayList::dayOf(const QDate& day) const {
    return evaluateDay(readRules(ds_), day);
}

}  // namespace broadcast

#include "moc_holidays.cpp"
