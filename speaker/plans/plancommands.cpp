/*
 * Builds the plan commands around the today-list grid. The constructor makes the context menu and
 * sends double clicks and the Enter, Return and Space keys to N1Click. Every other effect
 * (password, editor, scheduler, refresh) goes through the hooks, and an empty hook is skipped.
 * E1Click and D1Click both end by refreshing the today list through gettodaydata and
 * chkhaveplayed1, and E1Click does so only when the editor set dm_.datachanged. F1Click picks its
 * row through findTitle, which searches the grid's model, not the dataset.
 */
#include "speaker/plans/plancommands.h"

#include "platform/prompter/prompter.h"
#include "speaker/core/dataset.h"
#include "speaker/core/dm.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QTextEdit>

namespace plans {

namespace {
// The model column that holds the plan title; findTitle reads only this column, so it must match
// the today list's layout.
constexpr int kTitleColumn = 4;
}

PlanCommands::PlanCommands(platform::Prompter& prompter, core::DM& dm, QTableView* sgrid1,
                           QTextEdit* memo1, Hooks hooks, QObject* parent)
    : QObject(parent),
      prompter_(prompter),
      dm_(dm),
      grid_(sgrid1),
      memo_(memo1),
      hooks_(std::move(hooks)) {
    menu_ = new QMenu(grid_);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    // Each entry gets an object name so it can be found by name, and its triggered signal runs the
    // given member slot on this object.
    auto item = [this](const char* name, const QString& caption, void (PlanCommands::*slot)()) {
        auto* a = menu_->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    E1 = item("E1", QStringLiteral("修改列表 (&E)"), &PlanCommands::E1Click);
    D1 = item("D1", QStringLiteral("删除列表 (&D) "), &PlanCommands::D1Click);
    F1 = item("F1", QStringLiteral("主题定位 (&F)"), &PlanCommands::F1Click);
    N1 = item("N1", QStringLiteral("打开播放内容 (&N)"), &PlanCommands::N1Click);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position is mapped from viewport coordinates, since a scroll area reports context menu
    // positions relative to its viewport.
    connect(grid_, &QWidget::customContextMenuRequested, menu_,
            [this](const QPoint& p) { menu_->popup(grid_->viewport()->mapToGlobal(p)); });
    connect(grid_, &QTableView::doubleClicked, this, &PlanCommands::N1Click);
    // The filter sits on the grid itself; returning true from eventFilter keeps the view from also
    // handling the key.
    grid_->installEventFilter(this);
}

int PlanCommands::planRows() const {
    // Zero when the grid has no model yet, so the commands treat that like an empty list.
    return grid_->model() ? grid_->model()->rowCount() : 0;
}

bool PlanCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            N1Click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PlanCommands::E1Click() {
    // With no password hook the command does nothing, and a rejected password stops it as well.
    if (!hooks_.askPassword || !hooks_.askPassword()) return;
    // Cleared first so that only a change made during this editor session leads to the rebuild.
    dm_.datachanged = false;
    if (hooks_.showEditor) hooks_.showEditor();
    if (dm_.datachanged) rebuildAfterEdit();
}

void PlanCommands::rebuildAfterEdit() {
    // The plan timer is off while the list is requeried and refilled, and it is switched back on
    // only at the end.
    if (hooks_.setPlanTimer) hooks_.setPlanTimer(false);
    if (hooks_.stopReading) hooks_.stopReading();
    core::Dataset& q = dm_.Q_draft();
    q.first();
    q.requery();
    if (hooks_.gettodaydata) hooks_.gettodaydata();
    if (hooks_.chkhaveplayed1) hooks_.chkhaveplayed1();
    if (hooks_.setPlanTimer) hooks_.setPlanTimer(true);
}

void PlanCommands::D1Click() {
    core::Dataset& q = dm_.Q_draft();
    // Nothing to delete when the grid shows no rows or the dataset is empty.
    if (planRows() < 1 || q.isEmpty()) return;
    if (!hooks_.askPassword || !hooks_.askPassword()) return;
    const int id = hooks_.currentPlanId ? hooks_.currentPlanId() : 0;
    // A row whose plan is already gone (deleted elsewhere) has nothing to delete.
    if (id <= 0 || !q.locate(QStringLiteral("id"), id)) return;
    // The question comes after the password and the locate, so it is asked only about a record
    // that exists.
    if (!prompter_.askyesno(QStringLiteral("确信要删除该记录?"))) return;
    // A failed remove leaves the list as it was, with no refresh.
    if (!q.remove()) return;
    q.requery();
    if (hooks_.gettodaydata) hooks_.gettodaydata();
    if (hooks_.chkhaveplayed1) hooks_.chkhaveplayed1();
}

int PlanCommands::findTitle(const QString& text) const {
    const QAbstractItemModel* model = grid_->model();
    if (!model || text.isEmpty()) return -1;
    // Case-sensitive substring match, and the first match wins; e.g. searching "新闻" returns 2 when
    // rows 0 and 1 lack it and row 2 is titled "早间新闻".
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, kTitleColumn).data().toString().contains(text)) return r;
    return -1;
}

void PlanCommands::F1Click() {
    if (!hooks_.askFindText) return;
    const auto text = hooks_.askFindText();
    if (!text) return;
    const int row = findTitle(*text);
    // No match leaves the selection unchanged and shows no message.
    if (row < 0) return;
    const QModelIndex index = grid_->model()->index(row, 0);
    grid_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid_->scrollTo(index);
}

void PlanCommands::N1Click() {
    if (dm_.Q_draft().isEmpty() || planRows() < 1) return;
    // Saving is offered only for a modified document; declining goes on without saving, and the
    // plan's text then takes the document's place.
    if (memo_->document()->isModified() &&
        prompter_.askyesno(QStringLiteral("文章已被修改，要保存吗？")) && hooks_.saveDocument)
        hooks_.saveDocument();
    // Reading is asked to stop before the editor content is replaced.
    if (hooks_.requestStop) hooks_.requestStop();
    if (hooks_.showCurrentPlan) hooks_.showCurrentPlan();
}

}  // namespace plans

#include "moc_plancommands.cpp"
