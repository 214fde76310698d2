/*
 * Checks the tip window's first tip and its paging. The window is built on an open dataset of four
 * rows and a draw function that it is given: the function receives the row count and returns the
 * index of the row to show first. Each show draws again. The paging buttons then move by one row
 * and stop at the first and last rows rather than wrapping.
 */
#include "platform/store/store.h"
#include "speaker/core/dataset.h"
#include "speaker/services/tips.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class TipsTest : public ::testing::Test {
protected:
    // The table's ids skip 3 and 4, so a draw that returned ids instead of row indexes would show
    // the wrong tip or none.
    void SetUp() override {
        ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("tips.dat")), QStringLiteral("k")));
        // Ids with a gap: the draw picks rows, not ids.
        ASSERT_TRUE(db.exec(
            QStringLiteral("CREATE TABLE reminder(id INTEGER PRIMARY KEY, remark TEXT);"
                           "INSERT INTO reminder VALUES(1,'一'),(2,'二'),(5,'三'),(6,'四');")));
        // The dataset is open before the window is built, so the window sees all four rows.
        reminders = std::make_unique<core::Dataset>(db, QStringLiteral("Q_reminder"));
        reminders->setSql(QStringLiteral("select * from reminder"));
        ASSERT_TRUE(reminders->open());
    }
    QTemporaryDir dir;
    platform::Database db;
    std::unique_ptr<core::Dataset> reminders;
};

TEST_F(TipsTest, EveryTipCanComeFirstAndPagingStopsAtTheEnds) {
    // The callback captures draw by reference, so each value the loop sets is the row index
    // returned at the next show.
    int draw = 0;
    std::vector<int> counts;
    services::Tfreminder window(*reminders, [&](int n) {
        counts.push_back(n);
        return draw;
    });
    const char* first[] = {"一", "二", "三", "四"};
    // For example, draw 2 gives row index 2, which holds id 5 and "三", and the status bar reads
    // record 3 of 4.
    for (draw = 0; draw < 4; ++draw) {
        window.show();
        EXPECT_EQ(window.Memo1->toPlainText(), QString::fromUtf8(first[draw]));
        EXPECT_EQ(window.StatusBar1->text(),
                  QStringLiteral("当前记录：%1  总条数：4").arg(draw + 1));
        window.hide();
    }
    // One draw per show, and each draw is given the count of 4 rows.
    EXPECT_EQ(counts, (std::vector<int>{4, 4, 4, 4}));
    // The last tip: 下一条 stays; 上一条 walks back to the first and stays there.
    window.BitBtn2->click();
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("四"));
    // From the fourth row, three clicks reach the first; the fourth click shows that paging back
    // stops there.
    for (int i = 0; i < 4; ++i) window.BitBtn1->click();
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("一"));
    EXPECT_EQ(window.StatusBar1->text(), QStringLiteral("当前记录：1  总条数：4"));
}

}  // namespace
