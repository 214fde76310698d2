/*
 * Builds the fixed column list for the timetable-entry grids and the weather choices for an entry.
 * The order of the returned vector follows the EntryColumn enum, so column 5 is Monday and column
 * 11 is Sunday (EntryColMonday + 6).
 */
#include "speaker/core/entrycolumns.h"

namespace core {

// The list is a function-local static built on the first call, and every caller gets a reference
// to that same list.
const QStringList& weatherChoices() {
    static const QStringList choices{QStringLiteral("全天侯"), QStringLiteral("仅晴天"),
                                     QStringLiteral("仅雨天")};
    return choices;
}

std::vector<FieldColumn> entryColumns() {
    using K = ColumnKind;
    // Takes the column by value, marks it lockable and returns the copy, so the file and play-mode
    // columns can still be written as plain initialisers.
    auto lockable = [](FieldColumn c) {
        c.lockable = true;
        return c;
    };
    // Keep this order in step with EntryColumn, because grids index columns by that enum;
    // inserting or moving a column here shifts every later one.
    return {
        {QStringLiteral("No"), {}, K::RecNo},
        {QStringLiteral("主题"), QStringLiteral("name")},
        {QStringLiteral("播放时间"), QStringLiteral("playtime")},
        {QStringLiteral("结束时间"), QStringLiteral("endtime")},
        lockable({QStringLiteral("歌曲或列表"), QStringLiteral("filepath")}),
        {QStringLiteral("一"), QStringLiteral("Monday"), K::Bool},
        {QStringLiteral("二"), QStringLiteral("Tuesday"), K::Bool},
        {QStringLiteral("三"), QStringLiteral("Wednesday"), K::Bool},
        {QStringLiteral("四"), QStringLiteral("Thursday"), K::Bool},
        {QStringLiteral("五"), QStringLiteral("Friday"), K::Bool},
        {QStringLiteral("六"), QStringLiteral("Saturday"), K::Bool},
        {QStringLiteral("日"), QStringLiteral("Sunday"), K::Bool},
        lockable({QStringLiteral("播放方式"), QStringLiteral("playmodel")}),
        {QStringLiteral("循环"), QStringLiteral("dumpplay"), K::Bool},
        {QStringLiteral("播放环境"), QStringLiteral("weather")},
        {QStringLiteral("音量"), QStringLiteral("voice"), K::Int},
    };
}

}  // namespace core
