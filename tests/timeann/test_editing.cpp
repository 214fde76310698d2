// "修改": the password guard, the edit dialog on table telltime, the grid refilled after it.
#include "speaker/services/password.h"
#include "timeannfixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

using timeann::TellTimeGrid;
using timeann::TFmodifytelltime;

namespace {

// Row 16 is 16 × 30 minutes, 480 minutes, which is 08:00.
constexpr int kRow0800 = 16;  // 08:00:00 in the shipped table
// The play switch is column 3 in the editor's four-column model, not in the announcer's
// five-column grid.
constexpr int kPlayColumn = 3;

// Each test gets a password dialog and one editor, both owned by the fixture. The announcer
// reaches them through its confirmPassword and editDialog hooks. The scripted dialog ticks 08:00
// and then presses 保存, or the close button when cancel is set.
class EditingTest : public TimeAnnTest {
protected:
    void SetUp() override {
        TimeAnnTest::SetUp();
        password = std::make_unique<services::Tf_password>(services);
        editor = std::make_unique<TFmodifytelltime>(dm->Q_telltime(), prompter);
        announcer().confirmPassword = [this] { return services::askPassword(services, *password); };
        announcer().editDialog = [this] { return editor.get(); };
        // The dialog switches 08:00 on and is closed with 保存 (or 取消).
        prompter.setDialogScript(QStringLiteral("Fmodifytelltime"), [this](QDialog& d) {
            ++editorShown;
            auto& dialog = static_cast<TFmodifytelltime&>(d);
            QAbstractItemModel* m = dialog.DBGrid1->model();
            EXPECT_TRUE(
                m->setData(m->index(kRow0800, kPlayColumn), Qt::Checked, Qt::CheckStateRole));
            if (cancel)
                dialog.findChild<QPushButton*>(QStringLiteral("Btn_close"))->click();
            else
                dialog.BtnSave->click();
            // The dialog's result is returned to the prompter, which tells the announcer whether
            // to reread the table.
            return dialog.result();
        });
    }
    // Scripts the password dialog to type `text`. It must be called before N64 is triggered.
    void answerPassword(const QString& text) {
        prompter.setDialogScript(QStringLiteral("f_password"), [text](QDialog& d) {
            return services::typePassword(static_cast<services::Tf_password&>(d), text);
        });
    }

    std::unique_ptr<services::Tf_password> password;
    std::unique_ptr<TFmodifytelltime> editor;
    int editorShown = 0;
    bool cancel = false;
};

TEST_F(EditingTest, CancelledPasswordOpensNothingAndLeavesTheGrid) {
    answerPassword(QStringLiteral("not the password"));  // wrong, then 退出
    announcer().N64->trigger();
    EXPECT_EQ(editorShown, 0);
    EXPECT_EQ(announcer().grid().cell(kRow0800, TellTimeGrid::ColPlay), QString());
    // The table stores the switch as 0 when off. The tests below expect -1 once it is on.
    EXPECT_EQ(dm->Q_telltime().value(kRow0800, dm->Q_telltime().fieldIndex("isplay")).toInt(), 0);
}

TEST_F(EditingTest, ConfirmedPasswordEditsTheTableAndTheAnnouncerFollowsAtOnce) {
    answerPassword(QString());  // a fresh installation has the empty password
    announcer().N64->trigger();
    EXPECT_EQ(editorShown, 1);
    EXPECT_EQ(dm->Q_telltime().value(kRow0800, dm->Q_telltime().fieldIndex("isplay")).toInt(), -1);
    // The grid is refilled right after saving, so the tick shows without a reload and the 08:00
    // announcement follows.
    EXPECT_EQ(announcer().grid().cell(kRow0800, TellTimeGrid::ColPlay), QStringLiteral("√"));
    clock.runUntil(QDateTime(QDate(2026, 12, 14), QTime(8, 0, 2)));
    EXPECT_EQ(
        events(QStringLiteral("announce")),
        (std::vector<std::pair<QString, QString>>{{"08:00:01.300", "现在是北京时间08:00正"}}));
}

TEST_F(EditingTest, CancelDropsTheChangedSwitches) {
    answerPassword(QString());
    cancel = true;
    announcer().N64->trigger();
    EXPECT_EQ(editorShown, 1);
    EXPECT_EQ(dm->Q_telltime().value(kRow0800, dm->Q_telltime().fieldIndex("isplay")).toInt(), 0);
    EXPECT_EQ(announcer().grid().cell(kRow0800, TellTimeGrid::ColPlay), QString());
    QAbstractItemModel* m = editor->DBGrid1->model();
    // Cancel also resets the editor's own model, so a later opening starts again from the stored
    // values.
    EXPECT_EQ(m->data(m->index(kRow0800, kPlayColumn), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(EditingTest, DialogOffersOnlyTheSwitchForEditing) {
    EXPECT_EQ(editor->objectName(), QStringLiteral("Fmodifytelltime"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("修改定时播放语音报时"));
    QAbstractItemModel* m = editor->DBGrid1->model();
    ASSERT_EQ(m->rowCount(), 48);
    const QStringList titles{"No", "时间", "播放内容", "是否播放"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), titles[c]);
        const Qt::ItemFlags f = m->flags(m->index(0, c));
        EXPECT_FALSE(f & Qt::ItemIsEditable);
        EXPECT_EQ(bool(f & Qt::ItemIsUserCheckable), c == kPlayColumn);
        // Text edits are refused in every column; only the check state of column 3 can change.
        EXPECT_EQ(m->setData(m->index(0, c), "x", Qt::EditRole), false);
    }
    EXPECT_EQ(m->data(m->index(kRow0800, 1)).toString(), QStringLiteral("08:00:00"));
    EXPECT_EQ(m->data(m->index(kRow0800, kPlayColumn), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(EditingTest, ARefusedSaveKeepsTheDialogOpenAndTheSwitchesHeld) {
    core::Dataset& table = dm->Q_telltime();
    const int isplay = table.fieldIndex("isplay");
    int refusals = 1;
    // The first save sees refusals = 1: 1 <= 0 is false, so the post is refused and refusals drops
    // to 0. The second save passes because 0 <= 0.
    table.setBeforePost([&refusals](core::Dataset&) { return refusals-- <= 0; });
    QAbstractItemModel* m = editor->DBGrid1->model();
    editor->open();
    for (int row : {kRow0800, kRow0800 + 2})
        ASSERT_TRUE(m->setData(m->index(row, kPlayColumn), Qt::Checked, Qt::CheckStateRole));
    // Ticks are held in the dialog's model and reach the table only on a save that is let through.
    EXPECT_EQ(table.value(kRow0800, isplay).toInt(), 0);  // held, not written yet
    editor->BtnSave->click();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(table.value(kRow0800, isplay).toInt(), 0);
    EXPECT_EQ(m->data(m->index(kRow0800, kPlayColumn), Qt::CheckStateRole).toInt(), Qt::Checked);
    editor->BtnSave->click();  // the second try is let through
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(table.value(kRow0800, isplay).toInt(), -1);
    EXPECT_EQ(table.value(kRow0800 + 2, isplay).toInt(), -1);
    // Row 17 was never ticked, so a save writes only the changed rows.
    EXPECT_EQ(table.value(kRow0800 + 1, isplay).toInt(), 0);
}

TEST_F(EditingTest, DownArrowOnTheLastRowGoesBackOneRow) {
    editor->show();
    QTableView* grid = editor->DBGrid1;
    QAbstractItemModel* m = grid->model();
    // From the row before the last the arrow moves down as usual; from the last it goes up.
    const std::pair<int, int> moves[] = {{46, 47}, {47, 46}, {0, 1}};
    for (auto [from, to] : moves) {
        grid->setCurrentIndex(m->index(from, kPlayColumn));
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(grid, &down);
        // The last row (47) moves up to 46 instead of past the end. The row count staying 48 shows
        // that no new row is appended.
        EXPECT_EQ(grid->currentIndex().row(), to) << "from row " << from;
    }
    EXPECT_EQ(m->rowCount(), 48);
    editor->hide();
}

}  // namespace
