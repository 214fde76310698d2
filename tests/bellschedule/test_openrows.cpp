// The open windows of the grid, worked out once per span between entry times, agree second by
// second with the rule start < now < end on valid times, also after times and rows change.
#include "speaker/bellschedule/bellgrid.h"

#include <QTime>

#include <algorithm>

#include <gtest/gtest.h>

using bellschedule::BellGrid;

namespace {

std::vector<int> byRule(const BellGrid& grid, const QString& now) {
    std::vector<int> rows;
    for (int r = 1; r <= grid.entryRows(); ++r)
        if (grid.hasValidTimes(r) && grid.cell(r, BellGrid::ColStart) < now &&
            now < grid.cell(r, BellGrid::ColEnd))
            rows.push_back(r);
    return rows;
}

void setTimes(BellGrid& grid, int row, const char* start, const char* end) {
    grid.setCell(row, BellGrid::ColStart, QString::fromLatin1(start));
    grid.setCell(row, BellGrid::ColEnd, QString::fromLatin1(end));
}

// Every second from 07:59:50 to 08:03:10, forwards and then backwards (a clock set back).
void expectAgreement(const BellGrid& grid) {
    std::vector<QString> seconds;
    for (QTime t(7, 59, 50); t <= QTime(8, 3, 10); t = t.addSecs(1))
        seconds.push_back(t.toString(QStringLiteral("hh:mm:ss")));
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& now : seconds)
            ASSERT_EQ(grid.openRows(now), byRule(grid, now)) << now.toStdString();
        std::reverse(seconds.begin(), seconds.end());
    }
}

}  // namespace

TEST(OpenRows, AgreeWithTheRuleEverySecond) {
    BellGrid grid;
    grid.setEntryRows(6);
    setTimes(grid, 1, "08:00:00", "08:00:20");
    setTimes(grid, 2, "08:00:10", "08:01:00");  // overlaps row 1
    setTimes(grid, 3, "08:00:20", "08:00:20");  // empty window
    setTimes(grid, 4, "08:01:00", "08:02:30");  // starts where row 2 ends
    setTimes(grid, 5, "8:01", "08:03:00");      // not a time: never open
    setTimes(grid, 6, "08:02:00", "08:01:00");  // ends before it starts
    expectAgreement(grid);

    // A shift, a temporary edit and rows taken away or added are seen at once.
    setTimes(grid, 3, "08:00:05", "08:02:50");
    expectAgreement(grid);
    grid.setCell(5, BellGrid::ColStart, QStringLiteral("08:01:30"));
    expectAgreement(grid);
    grid.setEntryRows(2);
    expectAgreement(grid);
    grid.setEntryRows(3);
    grid.setRow(3, [] {
        BellGrid::Cells cells;
        cells[BellGrid::ColStart] = QStringLiteral("07:59:55");
        cells[BellGrid::ColEnd] = QStringLiteral("08:03:05");
        return cells;
    }());
    expectAgreement(grid);
    grid.clear();
    EXPECT_TRUE(grid.openRows(QStringLiteral("08:00:10")).empty());
}
