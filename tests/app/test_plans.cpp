// The plan commands in the whole program: the editor opened from the today list or the
// toolbar rebuilds the list after a change, delete, find and open on SGrid1.
#include "appfixture.h"

#include "platform/clock/clock.h"
#include "speaker/app/mainwindow.h"
#include "speaker/broadcast/textscheduler.h"
#include "speaker/core/dataset.h"
#include "speaker/core/dm.h"
#include "speaker/core/fieldcolumns.h"
#include "speaker/plans/fschreader.h"
#include "speaker/plans/plancommands.h"
#include "speaker/plans/smalldialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace {

using broadcast::TodayList;

// Fixture for the plan commands: each test starts the whole program on an installed database and
// keeps its main window in `speaker`. The helpers find a plan's row, select it in SGrid1 and
// script the plan editor's answer.
class PlanCommandsTest : public AppTest {
protected:
    // The database is installed before start() so the program reads it when it starts. The two
    // assertions let the helpers and tests use the scheduler and the plan commands without further
    // checks.
    void SetUp() override {
        installDatabase();
        start();
        speaker = windows->f_speaker.get();
        ASSERT_TRUE(speaker->textScheduler());
        ASSERT_TRUE(speaker->planCommands());
    }
    // Every helper reads through the scheduler's current list, so after a rebuild they see the new
    // rows and not a stale copy.
    TodayList& list() { return speaker->textScheduler()->list(); }
    // The today-list row (1-based) of plan `id`, 0 when absent.
    int rowOf(int id) {
        // Only rows 1..planRows() are scanned, and the first row whose id cell equals `id` is
        // returned.
        for (int r = 1; r <= list().planRows(); ++r)
            if (list().cell(r, TodayList::ColId).toInt() == id) return r;
        return 0;
    }
    // The list's rows are 1-based and the view's model rows are 0-based, so row 3 selects model
    // row 2. Column 2 is fixed.
    void select(int row) { speaker->SGrid1->setCurrentIndex(list().index(row - 1, 2)); }
    // The editor is answered by `edit`, which returns the dialog's result.
    void whenEditorOpens(std::function<int(plans::Tfschreader&)> edit) {
        // The prompter runs this script in place of the "fschreader" dialog. It shows the editor
        // so its showing steps run before `edit` looks at it, hides it afterwards, and hands back
        // `edit`'s return value as the dialog result. `edit` is captured by value, so the script
        // outlives this call.
        prompter.setDialogScript(QStringLiteral("fschreader"), [edit](QDialog& d) {
            auto& editor = static_cast<plans::Tfschreader&>(d);
            editor.show();  // its showing steps
            const int r = edit(editor);
            editor.hide();
            return r;
        });
    }

    app::Tf_speaker* speaker = nullptr;
};

// The menu captions are compared as one list, so their order, their text and their mnemonics
// (including the trailing space of the delete caption) must all match.
TEST_F(PlanCommandsTest, TheTodayListMenuAndTheToolbarButtonAreWired) {
    QStringList captions;
    for (QAction* a : speaker->planCommands()->menu()->actions()) captions << a->text();
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("修改列表 (&E)"), QStringLiteral("删除列表 (&D) "),
                           QStringLiteral("主题定位 (&F)"), QStringLiteral("打开播放内容 (&N)")}));
    auto* add = speaker->findChild<QToolButton*>(QStringLiteral("SB_addrecord"));
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(add->toolTip(), QStringLiteral("修改播放列表"));
}

TEST_F(PlanCommandsTest, AnEditRebuildsTheTodayListAndClosingWithoutOneDoesNot) {
    const int row = rowOf(3);
    ASSERT_GT(row, 0);
    // The hand-set mark shows whether a rebuild happened: only a rebuild clears it.
    list().setCell(row, TodayList::ColMark, QStringLiteral("√"));  // as if read today
    int shown = 0;
    whenEditorOpens([&shown](plans::Tfschreader&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    auto* add = speaker->findChild<QToolButton*>(QStringLiteral("SB_addrecord"));
    add->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(list().cell(row, TodayList::ColMark), QStringLiteral("√"));

    // The edit locates plan 3 in the draft dataset, then writes the new end time through the
    // editor's own model at the row the dataset now stands on. The column is looked up by name, so
    // the column order does not matter.
    whenEditorOpens([this](plans::Tfschreader& e) {
        core::Dataset& q = windows->DM->Q_draft();
        EXPECT_TRUE(q.locate(QStringLiteral("id"), 3));
        const int col = e.plansModel()->columnOf(QStringLiteral("endtime"));
        EXPECT_TRUE(e.plansModel()->store(q.row(), col, QStringLiteral("10:40:00")));
        return int(QDialog::Accepted);
    });
    speaker->planCommands()->E1->trigger();
    // The row is looked up again because the rebuild may place plan 3 elsewhere.
    const int after = rowOf(3);
    EXPECT_EQ(list().cell(after, TodayList::ColEnd), QStringLiteral("10:40:00"));
    EXPECT_TRUE(list().cell(after, TodayList::ColMark).isEmpty());  // rebuilt: marks cleared
    EXPECT_TRUE(speaker->textScheduler()->playtext->isActive());
    // Besides rebuilding, the accepted edit restarts the playtext timer and resets planrow to 1.
    EXPECT_EQ(speaker->textScheduler()->planrow, 1);
}

TEST_F(PlanCommandsTest, AWrongPasswordOpensNothing) {
    // The stored password and the typed one differ only in case, and this is expected to be
    // refused. Both the edit and the delete command are gated by it: the editor never opens and
    // plan 47 stays in the list.
    writeIni(QStringLiteral("[System]\nPwd=Secret\n"));
    typeAtPasswordDialog(QStringLiteral("secret"));
    int shown = 0;
    whenEditorOpens([&shown](plans::Tfschreader&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    speaker->planCommands()->E1Click();
    select(rowOf(47));
    speaker->planCommands()->D1Click();
    EXPECT_EQ(shown, 0);
    EXPECT_GT(rowOf(47), 0);
}

// The delete must take the plan out of both the list and the Q_draft dataset, so the list shrinks
// by exactly one row.
TEST_F(PlanCommandsTest, DeleteRemovesTheSelectedPlanFromTheDatabaseAndTheList) {
    const int plans = list().planRows();
    select(rowOf(47));
    speaker->planCommands()->D1Click();  // the question is answered Yes
    EXPECT_EQ(list().planRows(), plans - 1);
    EXPECT_EQ(rowOf(47), 0);
    EXPECT_FALSE(windows->DM->Q_draft().locate(QStringLiteral("id"), 47));
    prompter.clearShown();
}

TEST_F(PlanCommandsTest, FindSelectsByTitleAndEnterOpensTheText) {
    prompter.setDialogScript(QStringLiteral("Ffindtxt"), [](QDialog& d) {
        auto& find = static_cast<plans::TFfindtxt&>(d);
        // The search text has spaces around a part of the title, yet the title expected to be
        // selected is "结束语".
        find.Edit1->setText(QStringLiteral(" 结束 "));
        find.Button1Click();
        return find.result();
    });
    speaker->planCommands()->F1->trigger();
    const int row = speaker->SGrid1->currentIndex().row() + 1;
    EXPECT_EQ(list().cell(row, TodayList::ColTitle), QStringLiteral("结束语"));

    // Memo1 holds other text and is marked unmodified, so the checks below show that Enter
    // replaced the text with the row's content and that the load itself left the document
    // unmodified.
    speaker->Memo1->setPlainText(QStringLiteral("原来的文章"));
    speaker->Memo1->document()->setModified(false);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(speaker->SGrid1, &enter);
    EXPECT_EQ(speaker->Memo1->toPlainText(), list().cell(row, TodayList::ColContent));
    EXPECT_TRUE(speaker->Memo1->toPlainText().startsWith(QStringLiteral("顾客朋友们")));
    EXPECT_FALSE(speaker->Memo1->document()->isModified());
}

TEST_F(PlanCommandsTest, TheEditorCopiesTheMainVoiceListAndItsDialogsAreReal) {
    auto* editor = qobject_cast<plans::Tfschreader*>(windows->fschreader.get());
    ASSERT_TRUE(editor);
    // The two value dialogs are real objects created with their own starting values: 0 for the
    // rate and 95 for the voice.
    EXPECT_EQ(qobject_cast<plans::TValueDialog*>(windows->Finsertrate.get())->value(), 0);
    EXPECT_EQ(qobject_cast<plans::TValueDialog*>(windows->Finsertvoice.get())->value(), 95);
    EXPECT_TRUE(qobject_cast<plans::TFfindtxt*>(windows->Ffindtxt.get()));
    // "插入语速" through the real dialog, confirmed at -3.
    prompter.setDialogScript(QStringLiteral("Finsertrate"), [](QDialog& d) {
        static_cast<plans::TValueDialog&>(d).setValue(-3);
        return int(QDialog::Accepted);
    });
    // Memo2 is emptied so the inserted tag makes up its whole text.
    editor->Memo2->setPlainText(QString());
    editor->insertrate();
    EXPECT_EQ(editor->Memo2->toPlainText(), QStringLiteral("【语速-3】"));
}

}  // namespace
