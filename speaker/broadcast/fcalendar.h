#pragma once
// The window "校历" (Fcalendar): a month calendar whose dates are coloured by their kind, with
// a legend, the list of rules beside it, the fields of one rule with 增加 / 修改 / 删除 (the
// password once per opening), and the import and export of holiday calendars.

#include "speaker/broadcast/calendar.h"

#include <QDialog>

#include <functional>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace core {
class Dataset;
struct Services;
}  // namespace core

namespace broadcast {

class Fcalendar : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> confirmPassword;    // the password dialog accepted
        std::function<QStringList()> timetables;  // the names of table scheduling
        std::function<void()> importFile;         // 导入节假日…
        std::function<void()> exportFile;         // 导出…
    };

    Fcalendar(core::Services& services, core::Dataset& holidays, Hooks hooks,
              QWidget* parent = nullptr);

    QCalendarWidget* calendar;
    QTableView* gridRules;
    QComboBox* cbKind;  // 不播音, 调休补班, 特殊作息, 假期, 换季
    QDateEdit* dtDate;
    QDateEdit* dtEnd;      // a break's last day
    QComboBox* cbWeekday;  // 星期一 .. 星期日
    QComboBox* cbTimetable;
    QCheckBox* chkText;   // 不播文稿
    QCheckBox* chkBells;  // 不播铃声
    QLineEdit* edRemark;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnImport;
    QPushButton* btnExport;
    QPushButton* btnClose;

    // The kinds in the order of cbKind.
    static DayKind kindAt(int index);
    // The colour a kind is shown in (month calendar and legend).
    static QColor colorOf(DayKind kind);

    // The rule the fields describe.
    CalendarRule fieldsRule() const;
    // The fields show `rule`.
    void showRule(const CalendarRule& rule);
    // The rules in the list's order.
    const std::vector<CalendarRule>& rules() const { return rules_; }

    // Shows the window after the password was given: its edits ask no more this opening.
    void openUnlocked();

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    // Reads the rules again: the list and the calendar's colours.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool unlock();
    void colourMonth();
    void kindChanged();
    int selectedRow() const;

    core::Services& services_;
    core::Dataset& ds_;
    Hooks hooks_;
    QStandardItemModel* model_;
    std::vector<CalendarRule> rules_;
    bool unlocked_ = false;  // the password was given in this opening
};

}  // namespace broadcast
