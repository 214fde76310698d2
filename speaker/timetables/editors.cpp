/*
 * Glue between the timetable dialogs and the bell page. getgriddata points the entries query at
 * one timetable's name. deleteCurrentEntry removes the current entry after a yes/no prompt.
 * followActiveTimetable refreshes the bell grid and its played marks when the changed timetable is
 * the one ringing today. TimetableEditors wires the list, the entry editor and the add dialog
 * together and opens them modally, each only after the program password is confirmed.
 */
#include "platform/prompter/prompter.h"
#include "speaker/core/dm.h"
#include "speaker/core/services.h"
#include "speaker/timetables/timetables.h"

namespace timetables {

namespace {
void run(const std::function<void()>& hook) {
    if (hook) hook();
}
}  // namespace

// The query is closed before its SQL and parameter change, so open runs it with the name bound to
// aa; the name is used as given, and callers pass it trimmed.
void getgriddata(core::DM& dm, const QString& name) {
    core::Dataset& entries = dm.Q_mp3();
    entries.close();
    entries.setSql(core::DM::mp3Sql);
    entries.setParam(QStringLiteral("aa"), name);
    entries.open();
}

void deleteCurrentEntry(core::Services& services, core::DM& dm) {
    core::Dataset& entries = dm.Q_mp3();
    if (!entries.isOpen() || entries.isEmpty()) return;
    if (!services.prompter->askyesno(QStringLiteral("确信要删除该记录?"))) return;
    entries.remove();  // the bell grid follows through followActiveTimetable
}

// ringingName is preferred, with activeName as the fallback. Both names are trimmed before
// comparing, so "A " matches "A". With neither hook set, nothing rings today.
bool ringsToday(const BellPage& bell, const QString& name) {
    const std::function<QString()>& ringing = bell.ringingName ? bell.ringingName : bell.activeName;
    return ringing && name.trimmed() == ringing().trimmed();
}

void followActiveTimetable(core::DM& dm, BellPage& bell) {
    if (ringsToday(bell, dm.Q_mp3().param(QStringLiteral("aa")).toString())) {
        run(bell.getsgrid2data);
        run(bell.chkhaveplayed);
    }
}

void TimetableEditors::attach(Tfschplaymp3* editor, TFscheduling* list, TFschedul_add* add) {
    editor_ = editor;
    list_ = list;
    add_ = add;
    if (list_) list_->setDialogs(editor_, add_);
    // After the add dialog stores a timetable, the list reloads its selector.
    if (add_ && list_) add_->afterStore = [list = list_] { list->getlist(); };
}

void TimetableEditors::openTimetables() {
    // An unset password hook counts as refusal, so nothing opens without it.
    if (!list_ || !bell.confirmPassword || !bell.confirmPassword()) return;
    const QString before = bell.activeName ? bell.activeName() : QString();
    list_->FormShow();
    services_.prompter->exec(*list_);
    run(bell.getschlist);
    // The selector keeps its position; when that position now names another timetable (one
    // before it was deleted), the bell grid follows the name it shows.
    if (bell.activeName && bell.activeName() != before) run(bell.Comb1Change);
}

void TimetableEditors::addEntry() {
    if (!editor_ || !bell.confirmPassword || !bell.confirmPassword()) return;
    const QString name = bell.activeName ? bell.activeName() : QString();
    // Without a timetable an entry would belong to none.
    if (name.trimmed().isEmpty()) return;
    if (bell.setSchname) bell.setSchname(name);
    editor_->setSchname(name);
    editor_->FormShow();
    services_.prompter->exec(*editor_);
}

}  // namespace timetables
