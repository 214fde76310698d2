#pragma once
// Dates without broadcasts: the list Grid3 over table holiday (read-only until unlocked behind
// the password), its buttons "修改", "增加" and "删除", deleting a row with confirmation, and the
// evaluation that turns today's row into the flags the two schedulers obey.

#include "speaker/broadcast/calendar.h"
#include "speaker/core/fieldcolumns.h"

#include <QDate>
#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QTableView;

namespace core {
class Dataset;
struct Services;
}  // namespace core
namespace platform {
class Prompter;
}

namespace broadcast {

struct HolidayFlags {
    bool notextday = false;
    bool nomusicday = false;
    bool operator==(const HolidayFlags&) const = default;
};

// The calendar day a stored `date` falls on ("yyyy-MM-dd" with or without a time of day, or
// a date value); invalid when it holds none.
QDate holidayDate(const QVariant& stored);

// The flags for `today` from the rows of `holidays` (the school calendar's evaluation of that
// day); no rule clears both.
HolidayFlags evaluateHolidays(const core::Dataset& holidays, const QDate& today);

// Grid3's model: "No" (the record number), "备注", "日期" (the day only), "文稿", "音乐" over
// the dataset, editable only while unlocked; a date that is not one is refused.
class HolidayGridModel : public core::FieldColumns {
    Q_OBJECT
public:
    enum Column { ColNo, ColRemark, ColDate, ColText, ColMusic, ColumnCount };

    HolidayGridModel(core::Dataset& holidays, platform::Prompter& prompter,
                     QObject* parent = nullptr);
};

class HolidayList : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> confirmPassword;       // the password dialog accepted
        std::function<QDialog*()> addDialog;         // faddholiday
        std::function<void(const DayPlan&)> setDay;  // today's kind and flags
        std::function<void(const QString&)> status;  // tells what happened
    };

    HolidayList(core::Services& services, core::Dataset& holidays, Hooks hooks,
                QObject* parent = nullptr);

    // Sets up `grid` as Grid3 (model, look, read-only, the delete key combination).
    void attach(QTableView* grid);
    HolidayGridModel& model() { return model_; }

    // "增加": after the password, the add dialog (modal).
    void SB_addClick();
    // "修改": after the password, the grid becomes editable.
    void SB_modiClick();
    // Back to read-only (the settings page is shown).
    void lock();
    // Deletes the grid's current row after a question; only while editable.
    void deleteCurrent();
    // "删除": after the password when the list is locked (as "修改"), deletes the current row.
    void SB_delClick();

    // Today's plan from the table, handed to the window. Called at start-up, at each change
    // of date and whenever the list was edited.
    void evaluate();
    // What runs on `day` (any date) by the table as it stands.
    DayPlan dayOf(const QDate& day) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the dataset's current row (a date just stored) the grid's, in sight.
    void showCurrent();

    core::Services& services_;
    core::Dataset& ds_;
    Hooks hooks_;
    HolidayGridModel model_;
    QPointer<QTableView> grid_;
    // Compared without a cast: events still reach the filter while the view is destroyed.
    const QObject* gridObject_ = nullptr;
};

}  // namespace broadcast
