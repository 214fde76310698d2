#pragma once
// The columns of a timetable's entries (table sch_det) as every grid over them shows them: the
// entry editor's, the timetable list's and the temporary edit's. "No" counts rows; ticks are
// check boxes; the file and play-mode columns can be locked.

#include "speaker/core/fieldcolumns.h"

#include <QStringList>

namespace core {

enum EntryColumn {
    EntryColNo,
    EntryColName,
    EntryColPlaytime,
    EntryColEndtime,
    EntryColFile,
    EntryColMonday,
    EntryColSunday = EntryColMonday + 6,
    EntryColPlaymodel,
    EntryColLoop,
    EntryColWeather,
    EntryColVolume,
    EntryColumnCount
};

// "全天侯", "仅晴天", "仅雨天"
const QStringList& weatherChoices();

// The columns; the file and play-mode columns are lockable.
std::vector<FieldColumn> entryColumns();

}  // namespace core
