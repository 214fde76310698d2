// Dates without broadcasts: the day a stored date falls on, the flags of today's row, the
// add dialog and Grid3's model over the data module's Q_holiday.
#include "common/paths.h"
#include "platform/clock/virtualclock.h"
#include "platform/prompter/prompter.h"
#include "speaker/broadcast/faddholiday.h"
#include "speaker/broadcast/holidays.h"
#include "speaker/core/dm.h"
#include "speaker/core/services.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using broadcast::HolidayFlags;
using broadcast::HolidayGridModel;

// holidayDate has to find the calendar day in a date-time string (with a space or a T before the
// time), a bare date string, a QDateTime and a QDate. It must give an invalid QDate for a
// one-digit day, trailing text, text that is no date, an empty string and a null variant.
TEST(HolidayDate, TheCalendarDayOfAStoredValue) {
    const QDate day(2026, 12, 14);
    const std::pair<QVariant, QDate> cases[] = {
        {QStringLiteral("2026-12-14 08:49:33"), day},
        {QStringLiteral("2026-12-14"), day},
        {QStringLiteral("2026-12-14T23:59:59"), day},
        {QDateTime(day, QTime(12, 0)), day},
        {day, day},
        {QStringLiteral("2026-12-1"), QDate()},
        {QStringLiteral("2026-12-14x"), QDate()},
        {QStringLiteral("假日"), QDate()},
        {QString(), QDate()},
        {QVariant(), QDate()},
    };
    // The streamed message prints the stored variant as text, so a failing case shows which input
    // it was; the null variant prints as an empty string.
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(broadcast::holidayDate(stored), expected) << stored.toString().toStdString();
}

// Each test gets its own copy of the data module's database in a fresh temporary folder, so
// appends, edits and deletes never reach the program folder or the other tests.
class HolidayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The copy has to exist before DM::create opens the folder; a fatal assertion in SetUp
        // ends the test before its body runs.
        ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                                dir.filePath(QStringLiteral("draft.dat"))));
        services.programDir = common::addbackslash(dir.path());
        // The clock is fixed at 09:00, and the add dialog takes its time of day from this clock.
        services.clock = &clock;
        services.prompter = &prompter;
        // The data module gets the same folder and prompter as the services, so any question it
        // asks goes to the scripted prompter.
        dm = core::DM::create(services.programDir, prompter);
        ASSERT_TRUE(dm);
    }
    // Every test reads and writes the same dataset that the list, the grid model and the dialog
    // work on.
    core::Dataset& table() { return dm->Q_holiday(); }
    // Appends and posts one row. A failed ASSERT here returns only from this helper, not from the
    // calling test, which goes on with a missing row.
    void add(const QVariant& date, bool txt, bool mp3) {
        ASSERT_TRUE(table().append());
        table().setField(QStringLiteral("date"), date);
        table().setField(QStringLiteral("txt"), txt);
        table().setField(QStringLiteral("mp3"), mp3);
        ASSERT_TRUE(table().post());
    }

    // dir is declared first, so it is destroyed last, after dm has closed its copy of the
    // database.
    QTemporaryDir dir;
    platform::VirtualClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 0))};
    platform::ScriptedPrompter prompter;
    core::Services services;
    std::unique_ptr<core::DM> dm;
};

// evaluateHolidays looks only at rows whose day is the asked day and takes the flags of the
// earliest of them; undated rows and other days never count.
TEST_F(HolidayTest, TheFirstRowOfTodayInDateOrderDecides) {
    const QDate today(2026, 12, 14);
    // The staged rows (2013) never apply.
    EXPECT_EQ(broadcast::evaluateHolidays(table(), today), HolidayFlags{});
    // A row for the next day leaves today's flags at their defaults.
    add(QStringLiteral("2026-12-15 08:00:00"), true, true);
    EXPECT_EQ(broadcast::evaluateHolidays(table(), today), HolidayFlags{});
    add(QStringLiteral("2026-12-14 10:00:00"), true, true);
    // Both rows fall on today. The 07:00 row, added second, still wins over the 10:00 row, so the
    // result is {true, false} and not {true, true}.
    add(QStringLiteral("2026-12-14 07:00:00"), true, false);  // earlier: this one decides
    add(QVariant(), true, true);                              // no date: never applies
    EXPECT_EQ(broadcast::evaluateHolidays(table(), today), (HolidayFlags{true, false}));
    // On the next day only the 08:00 row applies, so both flags are set.
    EXPECT_EQ(broadcast::evaluateHolidays(table(), today.addDays(1)), (HolidayFlags{true, true}));
    // The day of the staged rows from draft.dat evaluates to their own flags.
    EXPECT_EQ(broadcast::evaluateHolidays(table(), QDate(2013, 10, 1)),
              (HolidayFlags{false, true}));
    // Two days ahead no row matches, so the flags stay at their defaults.
    EXPECT_EQ(broadcast::evaluateHolidays(table(), today.addDays(2)), HolidayFlags{});
}

TEST_F(HolidayTest, TheAddDialogStoresOneRowPerPressAndTheListReevaluates) {
    // flags starts at values that no path here produces, so the final {true, false} can only come
    // from the day-plan callback.
    HolidayFlags flags{false, true};
    int evaluations = 0;
    // The list gets four callbacks in order: a password check that always agrees, one returning
    // nullptr, a day-plan callback that copies notext and nomusic into flags and counts calls, and
    // an empty status callback.
    broadcast::HolidayList list(services, table(),
                                {[] { return true; }, [] { return nullptr; },
                                 [&](const broadcast::DayPlan& day) {
                                     flags = {day.notext, day.nomusic};
                                     ++evaluations;
                                 },
                                 {}});
    QTableView grid;
    // attach sizes the grid so that at least eight rows of the default height show.
    list.attach(&grid);
    // Eight rows in sight at least.
    EXPECT_GE(grid.minimumHeight(), 8 * grid.verticalHeader()->defaultSectionSize());
    // The dialog writes into the same dataset, and it takes the time of day from the fixture's
    // clock.
    broadcast::Tfaddholiday dialog(table(), clock);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("增加不播音日期"));
    EXPECT_TRUE(dialog.chk_txt->isChecked());
    EXPECT_TRUE(dialog.chk_mp3->isChecked());
    // before holds the current count, so the check below proves that each of the two presses added
    // exactly one row.
    const int before = table().recordCount();
    dialog.DateTime1->setDate(QDate(2026, 12, 14));
    dialog.Edit1->setText(QStringLiteral(" 停课 "));
    dialog.chk_mp3->setChecked(false);
    // The first press stores the picked day with text on and music off. The remark keeps its
    // surrounding spaces, as checked below.
    dialog.BitBtn1Click();
    dialog.DateTime1->setDate(QDate(2026, 12, 20));
    dialog.Edit1->clear();
    // The second press uses another day and an empty remark.
    dialog.BitBtn1Click();
    ASSERT_EQ(table().recordCount(), before + 2);
    // The checks assume that new rows come last in the dataset, so the first press is at last - 1.
    const int last = table().recordCount() - 1;
    // Each press says what it stored, and the new date is the grid's current row.
    EXPECT_EQ(dialog.lb_added->text(), QStringLiteral("已增加：2026-12-20，可继续增加或关闭"));
    EXPECT_EQ(grid.currentIndex().row(), last);
    const auto value = [&](int row, const char* field) {
        return table().value(row, table().fieldIndex(QString::fromLatin1(field)));
    };
    // The stored value joins the day picked in DateTime1 with the clock's 09:00.
    EXPECT_EQ(value(last - 1, "date").toString(), QStringLiteral("2026-12-14 09:00:00"));
    EXPECT_EQ(value(last - 1, "remark").toString(), QStringLiteral(" 停课 "));
    // A checked box is stored as a non-zero value and an unchecked box as 0.
    EXPECT_NE(value(last - 1, "txt").toInt(), 0);
    EXPECT_EQ(value(last - 1, "mp3").toInt(), 0);
    // Stored for good: a fresh query reads them back.
    ASSERT_TRUE(table().requery());
    EXPECT_EQ(table().recordCount(), before + 2);
    // The row for today took effect at once.
    EXPECT_GE(evaluations, 2);
    EXPECT_EQ(flags, (HolidayFlags{true, false}));
}

// The grid model refuses edits until SB_modiClick passes the password check. deleteCurrent asks
// the prompter and deletes only on yes, and does nothing while locked. SB_delClick first asks for
// the password.
TEST_F(HolidayTest, TheGridIsReadOnlyUntilUnlockedAndDeletesAfterConfirmation) {
    bool passwordOk = false;
    QString status;
    broadcast::HolidayList list(services, table(),
                                {[&] { return passwordOk; },
                                 [] { return nullptr; },
                                 {},
                                 [&status](const QString& text) { status = text; }});
    QTableView grid;
    list.attach(&grid);
    HolidayGridModel& model = list.model();
    // draft.dat brings four staged rows.
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("备注"));
    // ColNo numbers rows from 1, so model row 2 shows 3.
    EXPECT_EQ(model.data(model.index(2, HolidayGridModel::ColNo)).toInt(), 3);
    EXPECT_EQ(model.data(model.index(0, HolidayGridModel::ColRemark)).toString(),
              QStringLiteral("元旦"));
    // The music column answers through CheckStateRole as a check state, not as text.
    EXPECT_EQ(model.data(model.index(0, HolidayGridModel::ColMusic), Qt::CheckStateRole),
              QVariant(Qt::Checked));
    const QModelIndex remark = model.index(0, HolidayGridModel::ColRemark);
    // While locked, setData fails and the remark cell is not flagged editable.
    EXPECT_FALSE(model.setData(remark, QStringLiteral("x")));
    EXPECT_FALSE(model.flags(remark) & Qt::ItemIsEditable);

    // The password callback still returns false, so the model stays locked.
    list.SB_modiClick();  // refused password: still locked
    EXPECT_FALSE(model.editable());
    passwordOk = true;
    list.SB_modiClick();
    ASSERT_TRUE(model.editable());
    // The status callback gets a text that starts with the unlock notice; the streamed message
    // shows the whole text if it does not.
    EXPECT_TRUE(status.startsWith(QStringLiteral("不播音日期现在可以修改")))
        << status.toStdString();
    EXPECT_TRUE(model.setData(remark, QStringLiteral("新年")));
    // Even when unlocked the date column refuses edits, while the text column takes a check state.
    EXPECT_FALSE(model.setData(model.index(0, HolidayGridModel::ColDate), QStringLiteral("明天")));
    EXPECT_TRUE(
        model.setData(model.index(0, HolidayGridModel::ColText), Qt::Checked, Qt::CheckStateRole));
    // After a requery the remark still shows the new value, so the edit reached the database.
    ASSERT_TRUE(table().requery());
    EXPECT_EQ(model.data(remark).toString(), QStringLiteral("新年"));

    grid.setCurrentIndex(model.index(1, 1));
    // The first queued answer is no, so the row stays; the second is yes, and the current row 1 is
    // deleted.
    prompter.queueAnswer(false);
    list.deleteCurrent();
    EXPECT_EQ(model.rowCount(), 4);
    prompter.queueAnswer(true);
    list.deleteCurrent();
    EXPECT_EQ(model.rowCount(), 3);
    // The last question shown is the delete confirmation text.
    EXPECT_EQ(prompter.shown().back().text, QStringLiteral("确定要删除这一天吗？"));
    // After lock, deleteCurrent neither asks nor deletes; the number of shown questions is
    // unchanged.
    list.lock();
    EXPECT_FALSE(model.editable());
    grid.setCurrentIndex(model.index(0, 1));
    const size_t asked = prompter.shown().size();
    list.deleteCurrent();  // locked: nothing asked, nothing deleted
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(prompter.shown().size(), asked);

    // The visible 删除 button unlocks behind the password first.
    passwordOk = false;
    // With the password refused, SB_delClick neither asks nor deletes. Once the password passes
    // and a yes is queued, it deletes current row 0, leaving 2.
    list.SB_delClick();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(prompter.shown().size(), asked);
    passwordOk = true;
    prompter.queueAnswer(true);
    list.SB_delClick();
    EXPECT_EQ(model.rowCount(), 2);
}

// The date column shows only yyyy-MM-dd, for the row added with 08:30 and for every staged row.
TEST_F(HolidayTest, TheDateColumnShowsTheDayOnly) {
    add(QStringLiteral("2026-12-25 08:30:00"), true, false);
    broadcast::HolidayList list(services, table(), {});
    QTableView grid;
    list.attach(&grid);
    const HolidayGridModel& model = list.model();
    // The added row comes after the four staged ones, at model row 4.
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(4, HolidayGridModel::ColDate)).toString(),
              QStringLiteral("2026-12-25"));
    for (int r = 0; r < model.rowCount(); ++r) {
        const QString shown = model.data(model.index(r, HolidayGridModel::ColDate)).toString();
        EXPECT_TRUE(QDate::fromString(shown, QStringLiteral("yyyy-MM-dd")).isValid())
            << shown.toStdString();
    }
}

}  // namespace
