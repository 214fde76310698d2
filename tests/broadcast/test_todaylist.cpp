// The today list's cells: grid coordinates with the header as row 0, and the shift of every
// plan's times that the temporary-change dialog uses.
#include "speaker/broadcast/todaylist.h"

#include <gtest/gtest.h>

namespace {

using broadcast::TodayList;

// Builds one plan row with only the start, end and id columns filled; each is assigned through its
// column index.
TodayList::Row row(const QString& start, const QString& end, int id) {
    TodayList::Row r;
    r[TodayList::ColStart] = start;
    r[TodayList::ColEnd] = end;
    r[TodayList::ColId] = QString::number(id);
    return r;
}

// Grid rows count the header as row 0, so model row 1 is grid row 2. rowOfId returns the grid row,
// or 0 for an unknown id, which is also the header row.
TEST(TodayList, GridRowsAreModelRowsAfterTheHeader) {
    TodayList list;
    list.setRows({row(QStringLiteral("08:00:00"), QStringLiteral("08:10:00"), 4),
                  row(QStringLiteral("09:00:00"), QStringLiteral("09:10:00"), 9)});
    EXPECT_EQ(list.planRows(), 2);
    EXPECT_EQ(list.rowCount(), 2);
    // Each row has 26 columns, and header column 23 carries the voice library title.
    EXPECT_EQ(list.columnCount(), 26);
    EXPECT_EQ(list.cell(0, TodayList::ColStart), QStringLiteral("开始时间"));
    EXPECT_EQ(list.headerData(23, Qt::Horizontal).toString(), QStringLiteral("语音库"));
    // Grid row 2 and model index row 1 are the same plan row, holding id 9.
    EXPECT_EQ(list.cell(2, TodayList::ColId), QStringLiteral("9"));
    EXPECT_EQ(list.data(list.index(1, TodayList::ColId)).toString(), QStringLiteral("9"));
    EXPECT_EQ(list.rowOfId(9), 2);
    EXPECT_EQ(list.rowOfId(5), 0);
    // Outside the rows and columns: empty, and writes go nowhere.
    list.setCell(3, 0, QStringLiteral("√"));
    list.setCell(0, 0, QStringLiteral("√"));
    EXPECT_TRUE(list.cell(3, 0).isEmpty());
    EXPECT_TRUE(list.cell(1, 26).isEmpty());
    EXPECT_TRUE(list.cell(0, 0).isEmpty());
    list.setCell(1, TodayList::ColMark, QStringLiteral("→"));
    EXPECT_EQ(list.cell(1, TodayList::ColMark), QStringLiteral("→"));
    // An arrow mark in the mark column does not count as ticked.
    EXPECT_FALSE(list.ticked(1, TodayList::ColMark));
}

// shiftTimes moves start and end by the same number of minutes only if both stay inside the day;
// otherwise the row keeps its times. For example, 23:59:59 plus 20 minutes would be 00:19:59 on
// the next day, and 00:05 minus 10 minutes would fall on the day before. A shift of 2881 minutes
// is refused too, and "8:00" with an empty end is left as it is.
TEST(TodayList, ShiftMovesStartAndEndOrNothingWhenATimeWouldLeaveTheDay) {
    struct Case {
        const char* start;
        const char* end;
        int minutes;
        const char* newStart;
        const char* newEnd;
    };
    const Case cases[] = {
        {"08:00:00", "08:10:30", 15, "08:15:00", "08:25:30"},
        {"08:00:00", "08:10:30", -15, "07:45:00", "07:55:30"},
        {"23:50:00", "23:58:59", 1, "23:51:00", "23:59:59"},  // up to the day's last second
        {"23:50:00", "23:59:59", 20, "23:50:00", "23:59:59"},
        {"00:05:00", "00:10:00", -10, "00:05:00", "00:10:00"},
        {"00:10:00", "00:20:00", -10, "00:00:00", "00:10:00"},
        {"12:00:00", "12:30:00", 1440 * 2 + 1, "12:00:00", "12:30:00"},
        {"8:00", "", 30, "8:00", ""},  // no time of day: left alone
    };
    for (const Case& c : cases) {
        // Each case gets a fresh list holding one row, so one shift never affects another case.
        TodayList list;
        list.setRows({row(QString::fromLatin1(c.start), QString::fromLatin1(c.end), 1)});
        list.shiftTimes(c.minutes);
        EXPECT_EQ(list.cell(1, TodayList::ColStart), QString::fromLatin1(c.newStart))
            << c.start << " " << c.minutes;
        EXPECT_EQ(list.cell(1, TodayList::ColEnd), QString::fromLatin1(c.newEnd))
            << c.end << " " << c.minutes;
    }
}

}  // namespace
