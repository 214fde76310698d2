#include "speaker/bellschedule/tmptimemodel.h"

namespace bellschedule {

TmpTimeModel::TmpTimeModel(core::Dataset& copy, platform::Prompter& prompter, QObject* parent)
    : core::FieldColumns(copy, core::entryColumns(), prompter, parent) {
    // The file and the play model are changed only in the timetable editor: locked for good.
    setLocked(true);
    setLockedColour(QColor(0xCC, 0xFF, 0xCC));
    setHeaderAlignment(Qt::AlignCenter);
}

}  // namespace bellschedule

#include "moc_tmptimemodel.cpp"
