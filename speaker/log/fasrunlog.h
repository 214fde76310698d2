#pragma once
// The log viewer "播出记录": a day's as-run log as a table, read on a thread of its own, and
// its export to a spreadsheet.

#include "speaker/log/asrunrows.h"

#include <QDate>
#include <QDialog>

class QDateEdit;
class QPushButton;

namespace core {
struct Services;
}

namespace asrun {

class AsRunTable;

// The log file of `day` in the program folder's logs.
QString logFileOf(const core::Services& services, const QDate& day);

// Writes `rows` as a spreadsheet with the table's column titles; false when it cannot.
bool exportRows(const QString& path, const std::vector<Row>& rows);

class Fasrunlog : public QDialog {
    Q_OBJECT
public:
    explicit Fasrunlog(core::Services& services, QWidget* parent = nullptr);

    // Reads the log of `day` (on a thread of its own); `loaded` follows.
    void load(const QDate& day);
    const QDate& day() const { return day_; }

    QDateEdit* DateEdit1;
    QPushButton* btn_refresh;  // 刷新
    QPushButton* btn_export;   // 导出
    QPushButton* btn_close;    // 关闭
    AsRunTable* table;

signals:
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void exportShown();

    core::Services& services_;
    QDate day_;
    int generation_ = 0;  // a later load wins over a slower earlier one
};

}  // namespace asrun
