#include "controls/grids.h"
#include "controls/smallwidgets.h"
#include "speaker/core/dataset.h"
#include "speaker/timeann/timeann.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <array>
#include <map>

namespace timeann {

namespace {

struct EditColumn {
    const char* field;
    const char* title;
};
// Only "是否播放" is editable: the announcer finds rows by id, so they are neither added,
// removed nor renumbered here.
constexpr std::array<EditColumn, 4> kColumns{
    {{"ID", "No"}, {"stime", "时间"}, {"text", "播放内容"}, {"isplay", "是否播放"}}};
constexpr int kPlayColumn = 3;

}  // namespace

// The four columns of table telltime the dialog shows, over the shared dataset; the switch
// is a check box whose changes are kept until 保存 writes them (-1/0) or 取消 drops them.
class TellTimeEditModel : public QAbstractTableModel {
public:
    TellTimeEditModel(core::Dataset& table, QObject* parent)
        : QAbstractTableModel(parent), table_(table) {
        auto reset = [this] {
            beginResetModel();
            endResetModel();
        };
        connect(&table_, &QAbstractItemModel::modelReset, this, reset);
        connect(&table_, &QAbstractItemModel::rowsInserted, this, reset);
        connect(&table_, &QAbstractItemModel::rowsRemoved, this, reset);
        connect(&table_, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) {
                    emit dataChanged(index(from.row(), 0), index(to.row(), kPlayColumn));
                });
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : table_.recordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(kColumns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const QVariant v = value(index);
        if (index.column() == kPlayColumn) {
            if (role == Qt::CheckStateRole) {
                const auto changed = pending_.find(index.row());
                const bool on = changed != pending_.end() ? changed->second : v.toLongLong() != 0;
                return on ? Qt::Checked : Qt::Unchecked;
            }
            if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
            return {};
        }
        return role == Qt::DisplayRole ? v : QVariant();
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || index.column() != kPlayColumn || role != Qt::CheckStateRole)
            return false;
        if (index.row() < 0 || index.row() >= table_.recordCount()) return false;
        pending_[index.row()] = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

    // Writes the changed switches to the table; false when one could not be stored (the
    // table has said why), the rest are kept to try again.
    bool commit() {
        const QString field = QString::fromLatin1(kColumns[kPlayColumn].field);
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (!table_.moveTo(it->first) || !table_.setField(field, it->second) ||
                !table_.post()) {
                table_.cancel();
                return false;
            }
            it = pending_.erase(it);
        }
        return true;
    }

    void discard() {
        if (pending_.empty()) return;
        beginResetModel();
        pending_.clear();
        endResetModel();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == kPlayColumn) f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        if (section < 0 || section >= int(kColumns.size())) return {};
        return QString::fromUtf8(kColumns[size_t(section)].title);
    }

private:
    QVariant value(const QModelIndex& index) const {
        return table_.value(
            index.row(),
            table_.fieldIndex(QString::fromLatin1(kColumns[size_t(index.column())].field)));
    }

    core::Dataset& table_;
    std::map<int, bool> pending_;  // row → the switch as changed here
};

TFmodifytelltime::TFmodifytelltime(core::Dataset& telltime, QWidget* parent)
    : QDialog(parent), table_(telltime) {
    setObjectName(QStringLiteral("Fmodifytelltime"));
    setWindowTitle(QStringLiteral("修改定时播放语音报时"));
    resize(560, 520);
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    model_ = new TellTimeEditModel(table_, DBGrid1);
    DBGrid1->setModel(model_);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setWordWrap(false);
    controls::fitGrid(DBGrid1, 2);  // the text of the announcement
    DBGrid1->installEventFilter(this);
    layout->addWidget(DBGrid1);
    auto* buttons = new QHBoxLayout;
    BtnSave = new QPushButton(QStringLiteral("保存"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setDefault(true);
    connect(BtnSave, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch(1);
    buttons->addWidget(BtnSave);
    buttons->addWidget(controls::closeButton(this, QStringLiteral("取消")));
    layout->addLayout(buttons);
}

void TFmodifytelltime::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!DBGrid1->currentIndex().isValid() && DBGrid1->model()->rowCount() > 0)
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, kPlayColumn));
}

void TFmodifytelltime::done(int result) {
    if (result == QDialog::Accepted) {
        if (!model_->commit()) return;  // stays open: nothing is lost
    } else {
        model_->discard();
    }
    QDialog::done(result);
}

bool TFmodifytelltime::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        // On the last row the arrow goes back one row: the grid never offers a new row.
        const QModelIndex current = DBGrid1->currentIndex();
        const int last = DBGrid1->model()->rowCount() - 1;
        if (current.isValid() && current.row() == last && last > 0) {
            DBGrid1->setCurrentIndex(DBGrid1->model()->index(last - 1, current.column()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace timeann
