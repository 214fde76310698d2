#pragma once
// The grid of the temporary edit over its working copy of a timetable's entries: the entry
// columns, "No" counting rows; the file and the play model read-only, shaded pale green.

#include "speaker/core/entrycolumns.h"

namespace bellschedule {

class TmpTimeModel : public core::FieldColumns {
    Q_OBJECT
public:
    enum Column {
        ColNo = core::EntryColNo,
        ColName = core::EntryColName,
        ColStart = core::EntryColPlaytime,
        ColEnd = core::EntryColEndtime,
        ColFile = core::EntryColFile,
        ColMonday = core::EntryColMonday,
        ColSunday = core::EntryColSunday,
        ColModel = core::EntryColPlaymodel,
        ColLoop = core::EntryColLoop,
        ColWeather = core::EntryColWeather,
        ColVolume = core::EntryColVolume,
        ColumnCount = core::EntryColumnCount
    };

    TmpTimeModel(core::Dataset& copy, platform::Prompter& prompter, QObject* parent = nullptr);
};

}  // namespace bellschedule
