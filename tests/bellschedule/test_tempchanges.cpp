// The shift dialog and the temporary edit change today's grid only.
#include "bellschedfixture.h"

#include "speaker/bellschedule/fchangtime.h"
#include "speaker/bellschedule/ftmptime.h"
#include "speaker/bellschedule/tmptimemodel.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTableView>

using bellschedule::BellGrid;
using bellschedule::Tfchangtime;
using bellschedule::Tftmptime;
using bellschedule::TmpTimeModel;
using namespace bellschedtest;

// Fixture over BellSchedTest that starts a timetable of three entries (08:30–08:31,
// 09:00–09:00:30, 23:55–23:58), all on one wav file, and swaps the window's text-list hooks for
// recorders, so each test can check the grid and the text side together.
class TempChanges : public BellSchedTest {
protected:
    void SetUp() override {
        BellSchedTest::SetUp();
        const QString f = wav(QStringLiteral("f.wav"), 3);
        addTimetable(QStringLiteral("今天"), {entry("一", f, "08:30:00", "08:31:00"),
                                              entry("二", f, "09:00:00", "09:00:30"),
                                              entry("三", f, "23:55:00", "23:58:00")});
        start(QStringLiteral("今天"));
        // Each shift pushes its minutes, even 0, and each restore counts once. Negative minutes
        // mean earlier, as the -10 of the first step shows.
        bells->shiftTextList = [this](int m) { textShifts.push_back(m); };
        bells->restoreTextList = [this] { ++textRestores; };
    }

    // Grid rows are 1-based, so row 1 is the 08:30 entry until a shift or an edit moves it.
    QString startOf(int row) const { return bells->grid().cell(row, BellGrid::ColStart); }

    std::vector<int> textShifts;
    int textRestores = 0;
};

TEST_F(TempChanges, ShiftEarlierThenLaterAddsUpAndRestoreBringsTheTimesBack) {
    Tfchangtime dialog(services, *bells);
    dialog.show();  // showing starts the total afresh
    struct Step {
        int action;
        int minutes;
        const char* message;
        const char* first;  // start of row 1 afterwards
        const char* last;   // start of row 3 afterwards
    };
    // Each message gives the running total. Earlier 10 is -10. Later 5 makes -5, shown as 5
    // earlier. Later 0 keeps -5. Later 15 would move row 3 from 23:50–23:53 to 00:05–00:08, so
    // nothing moves. Later 6 makes +1, and row 1 goes from 08:25 to 08:31.
    for (const Step& s :
         {Step{Tfchangtime::Earlier, 10, "整体提前了：10分钟 !", "08:20:00", "23:45:00"},
          Step{Tfchangtime::Later, 5, "整体提前了：5分钟 !", "08:25:00", "23:50:00"},
          Step{Tfchangtime::Later, 0, "整体提前了：5分钟 !", "08:25:00", "23:50:00"},
          // Row 3 would end after midnight, in a window that never opens: refused whole.
          Step{Tfchangtime::Later, 15, "变更后有时间超出当天范围（00:00:00至23:59:59），不能变更！",
               "08:25:00", "23:50:00"},
          Step{Tfchangtime::Later, 6, "整体推迟了：1分钟 !", "08:31:00", "23:56:00"},
          Step{Tfchangtime::Restore, 0, "作息表时间已还原!", "08:30:00", "23:55:00"}}) {
        SCOPED_TRACE(s.message);
        dialog.Comb1->setCurrentIndex(s.action);
        // The minutes box is usable only for the earlier and later actions, since a restore takes
        // no minutes.
        EXPECT_EQ(dialog.SpinEdit1->isEnabled(), s.action != Tfchangtime::Restore);
        dialog.SpinEdit1->setValue(s.minutes);
        // Clearing first leaves only this click's message in messages().
        prompter.clearShown();
        dialog.Button1Click();
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0], QString::fromUtf8(s.message));
        EXPECT_EQ(startOf(1), QLatin1String(s.first));
        EXPECT_EQ(startOf(3), QLatin1String(s.last));
    }
    // Only the applied shifts reach the text list. The refused 15 is missing, while the 0 that
    // moved nothing is passed on. The restore goes through restoreTextList instead.
    EXPECT_EQ(textShifts, (std::vector<int>{-10, 5, 0, 6}));
    EXPECT_EQ(textRestores, 1);
    dialog.hide();
    // Hiding and showing again zeroes totalshift, so a new session counts from the times as they
    // now stand.
    dialog.show();
    EXPECT_EQ(dialog.totalshift, 0);
}

TEST_F(TempChanges, ShiftedEntriesKeepTheirMarksAndUnplayedOnesPlayAtTheirNewTime) {
    // At 08:30:05 row 1 has started exactly once, which the assertion below requires before the
    // shift.
    advanceTo(QTime(8, 30, 5));
    ASSERT_EQ(trace.events(QStringLiteral("bell.start")).size(), 1u);
    Tfchangtime dialog(services, *bells);
    dialog.show();
    dialog.Comb1->setCurrentIndex(Tfchangtime::Later);
    dialog.SpinEdit1->setValue(1);  // row 3 (23:55-23:58) still ends within the day
    dialog.Button1Click();
    // The tick that row 1 got when it played stays on it after the shift to 08:31.
    EXPECT_EQ(bells->grid().cell(1, BellGrid::ColMark), BellGrid::kTick);
    advanceTo(QTime(9, 2, 0));
    const auto starts = trace.events(QStringLiteral("bell.start"));
    ASSERT_EQ(starts.size(), 2u);  // row 1 did not play again at 08:31
    // Row 2 moved from 09:00:00 to 09:01:00, and its start is traced at 09:01:01.
    EXPECT_EQ(starts[1].value(QStringLiteral("row")).toInt(), 2);
    EXPECT_TRUE(
        starts[1].value(QStringLiteral("t")).toString().contains(QLatin1String("09:01:01")));
}

TEST_F(TempChanges, TemporaryEditDeletesARowForTodayOnly) {
    Tftmptime dialog(services, *dm, *bells);
    // Setting the flag beforehand lets the check after open show that showing clears it.
    dm->tmpmodified = true;
    dialog.open();  // showing reads the working copy afresh
    EXPECT_FALSE(dm->tmpmodified);
    ASSERT_EQ(dialog.DBGrid1->model()->rowCount(), 3);
    dialog.DBGrid1->setCurrentIndex(dialog.DBGrid1->model()->index(0, TmpTimeModel::ColName));
    // Model row 0 is the 08:30 entry. Deleting it asks for confirmation and marks the working copy
    // modified.
    dialog.deleteRecord();
    EXPECT_TRUE(messages().contains(QStringLiteral("真的要删除该记录吗？")));
    EXPECT_TRUE(dm->tmpmodified);
    // Closing unsaved asks first; No keeps the dialog.
    prompter.queueAnswer(false);
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(messages().contains(QStringLiteral("资料已修改，没有保存，要退出吗")));
    // Saving writes the working copy into today's grid. Two entry rows remain, and the first is
    // now the 09:00 entry.
    ASSERT_TRUE(dialog.btn_okClick());
    EXPECT_FALSE(dm->tmpmodified);
    ASSERT_EQ(bells->grid().entryRows(), 2);
    EXPECT_EQ(startOf(1), QLatin1String("09:00:00"));
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    // The stored timetable still has the row: the next rebuild brings it back.
    bells->Comb1Change();
    EXPECT_EQ(bells->grid().entryRows(), 3);
    EXPECT_EQ(startOf(1), QLatin1String("08:30:00"));
}

TEST_F(TempChanges, TemporaryEditRefusesBadTimesAndKeepsTheRest) {
    Tftmptime dialog(services, *dm, *bells);
    // FormShow is called directly, which loads the working copy without opening the dialog.
    dialog.FormShow();
    QAbstractItemModel* model = dialog.DBGrid1->model();
    struct Case {
        int row;
        const char* start;
        const char* end;
        const char* warning;
    };
    // Model row 1 is the 09:00:00–09:00:30 entry. The first case fails the format check (hour 25).
    // The second is well formed, but its start 09:10 is after its end 09:00:30.
    for (const Case& c :
         {Case{1, "25:00:00", "09:00:30", "开始时间：25:00:00 或结束时间：09:00:30 格式不对! "},
          Case{1, "09:10:00", "09:00:30", "开始时间：09:10:00 不能大于结束时间：09:00:30 !"}}) {
        SCOPED_TRACE(c.warning);
        ASSERT_TRUE(model->setData(model->index(c.row, TmpTimeModel::ColStart),
                                   QString::fromLatin1(c.start)));
        EXPECT_TRUE(dm->tmpmodified);
        prompter.clearShown();
        // The save is refused and the modified flag stays set, so closing would still ask.
        EXPECT_FALSE(dialog.btn_okClick());
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0], QString::fromUtf8(c.warning));
        EXPECT_TRUE(dm->tmpmodified);
        EXPECT_EQ(startOf(1), QLatin1String("08:30:00"));  // rows before it are written
        EXPECT_EQ(startOf(3), QLatin1String("23:55:00"));  // rows after it are as they were
    }
    // The database never saw the edit.
    dm->Q_mp3().requery();
    EXPECT_EQ(dm->Q_mp3().field(QStringLiteral("playtime")).toString().size(), 8);
    bells->Comb1Change();
    EXPECT_EQ(bells->grid().cell(2, BellGrid::ColStart), QLatin1String("09:00:00"));
}
