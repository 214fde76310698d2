#pragma once
// The table of a day's events shared by the log viewer and the day preview: a filter by kind,
// a search box, failures in red and the summary line under it.

#include "speaker/log/asrunrows.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <optional>
#include <vector>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;

namespace asrun {

class AsRunModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<Row> rows);
    // Shows only rows of `kind` (none: every kind) whose text holds `search`.
    void setFilter(std::optional<Kind> kind, const QString& search);
    // The rows shown, in order.
    std::vector<Row> shownRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void refilter();

    std::vector<Row> rows_;
    std::vector<int> shown_;
    std::optional<Kind> kind_;
    QString search_;
};

class AsRunTable : public QWidget {
    Q_OBJECT
public:
    explicit AsRunTable(QWidget* parent = nullptr);

    void setDay(std::vector<Row> rows, const Summary& summary);
    // Replaces the summary line (for example with a message why there is nothing to show).
    void setSummaryText(const QString& text);
    AsRunModel& model() { return *model_; }

    QComboBox* cb_kind;    // 全部, then each kind
    QLineEdit* ed_search;  // 搜索
    QTableView* grid_log;  // the events
    QLabel* lb_summary;    // the summary line

private:
    void applyFilter();

    AsRunModel* model_;
};

// The day chooser of both windows ("日期" and the date box `DateEdit1`), added to `row`.
QDateEdit* addDayChooser(QBoxLayout* row, QWidget* parent);

}  // namespace asrun
