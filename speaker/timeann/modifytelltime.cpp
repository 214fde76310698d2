#include "controls/grids.h"
#include "controls/smallwidgets.h"
#include "speaker/core/fieldcolumns.h"
#include "speaker/timeann/timeann.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

namespace timeann {

namespace {

// Only "是否播放" can be changed: the announcer finds rows by id, so they are neither added,
// removed nor renumbered here.
constexpr int kPlayColumn = 3;

std::vector<core::FieldColumn> editColumns() {
    using core::ColumnKind;
    return {{QStringLiteral("No"), QStringLiteral("ID"), ColumnKind::Text, {}, false},
            {QStringLiteral("时间"), QStringLiteral("stime"), ColumnKind::Text, {}, false},
            {QStringLiteral("播放内容"), QStringLiteral("text"), ColumnKind::Text, {}, false},
            {.header = QStringLiteral("是否播放"),
             .field = QStringLiteral("isplay"),
             .kind = ColumnKind::Bool,
             .alignment = Qt::AlignCenter}};
}

}  // namespace

TFmodifytelltime::TFmodifytelltime(core::Dataset& telltime, platform::Prompter& prompter,
                                   QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Fmodifytelltime"));
    setWindowTitle(QStringLiteral("修改定时播放语音报时"));
    resize(560, 520);
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The switches changed here are held until 保存 writes them (-1/0) or 取消 drops them.
    model_ = new core::FieldColumns(telltime, editColumns(), prompter, DBGrid1);
    model_->setHoldEdits(true);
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
        if (!model_->commitHeld()) return;  // stays open: nothing is lost
    } else {
        model_->discardHeld();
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
