#pragma once
// The preview of a holiday calendar's import (Fimportics): the dates found with their weekday,
// kind and summary, the weekday every make-up day runs as, what a holiday silences, and
// 确定 / 取消. Nothing is stored before 确定.

#include "speaker/broadcast/icscalendar.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace core {
class Dataset;
struct Services;
}  // namespace core

namespace broadcast {

class Fimportics : public QDialog {
    Q_OBJECT
public:
    Fimportics(core::Services& services, core::Dataset& holidays, QWidget* parent = nullptr);

    QTableWidget* gridDates;
    QLabel* lblSummary;
    QComboBox* cbMakeupWeekday;  // 星期一 .. 星期日
    QCheckBox* chkHolidayText;   // 节假日不播文稿
    QCheckBox* chkHolidayBells;  // 节假日不播铃声
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Reads `path` and shows its dates (not waiting); a file that cannot be used is said in a
    // box and recorded, and nothing opens. False then.
    bool load(const QString& path);
    // The rules 确定 would store, with the choices of the boxes.
    std::vector<CalendarRule> chosenRules() const;

    void btnOkClick();
    void btnCancelClick();

private:
    void record(const char* result, const ImportCounts& counts = {});

    core::Services& services_;
    core::Dataset& ds_;
    QString file_;
    IcsRead read_;
};

}  // namespace broadcast
