/*
 * Builds every window once at start-up and owns them together with the data module. createWindows
 * checks the preferences file and opens the database, then creates the main window before any
 * dialog. Most dialogs are wired to parts it holds: timetable editors, shutdown control, reading,
 * channel and bell scheduler. Hooks reach other windows through the Windows pointer when called,
 * so they may name windows created later. The main window receives the finished set last.
 */
#include "speaker/app/windows.h"

#include "common/safeopen.h"
#include "platform/prompter/prompter.h"
#include "speaker/app/aboutwindow.h"
#include "speaker/app/mainwindow.h"
#include "speaker/app/startup.h"
#include "speaker/bellschedule/bellscheduler.h"
#include "speaker/bellschedule/ftmptime.h"
#include "speaker/broadcast/faddholiday.h"
#include "speaker/broadcast/fimportics.h"
#include "speaker/check/fcheckunplay.h"
#include "speaker/core/dm.h"
#include "speaker/core/services.h"
#include "speaker/plans/fschreader.h"
#include "speaker/plans/smalldialogs.h"
#include "speaker/services/password.h"
#include "speaker/services/shutdown.h"
#include "speaker/services/tips.h"
#include "speaker/speech/fcycleread.h"
#include "speaker/speech/manualreading.h"
#include "speaker/timeann/timeann.h"
#include "speaker/timetables/timetables.h"

#include <QComboBox>

namespace app {

Windows::Windows() = default;
// Default destruction runs in reverse declaration order and would take the dialogs before the main
// window; resetting it here makes the main window go first.
Windows::~Windows() {
    // Windows go before the data module they are bound to.
    f_speaker.reset();
}

// Entries follow declaration order, and a window that was never created is listed as null.
std::vector<QWidget*> Windows::all() const {
    return {f_speaker.get(),    f_sch.get(),        f_shutprompt.get(), f_about.get(),
            fschplaymp3.get(),  fschreader.get(),   f_password.get(),   faddholiday.get(),
            freminder.get(),    Fscheduling.get(),  Fschedul_add.get(), fdateformat.get(),
            Fcycleread.get(),   Fdelaytime.get(),   Faddbiaodian.get(), Fmodifytelltime.get(),
            Fcheckunplay.get(), Frecunit1.get(),    ftmptime.get(),     Finsertrate.get(),
            Ffindtxt.get(),     Finsertvoice.get(), Fcalendar.get(),    Fimportics.get()};
}

std::unique_ptr<Windows> createWindows(core::Services& services) {
    // A pipe or a device in place of the preferences would leave every setting unreadable
    // and unsaved all day: the start ends with a message that says so.
    if (common::fileKind(services.iniPath()) == common::FileKind::Other) {
        services.prompter->showwarning(core::notARegularFileText(services.iniPath()));
        return nullptr;
    }
    auto w = std::make_unique<Windows>();
    DatabaseRecovery recovery;
    w->DM = openDatabase(services, &recovery);
    // Only the empty Windows object is dropped here; openDatabase already showed the failure, or
    // the recovery was declined.
    if (!w->DM) return nullptr;
    w->f_speaker = std::make_unique<Tf_speaker>(services, *w->DM);
    // This needs the main window constructed first; an empty backup path means the ordinary open
    // succeeded.
    if (!recovery.backup.isEmpty()) reportRecovery(services, recovery);
    w->f_sch = std::make_unique<services::Tf_sch>(services, *w->f_speaker->shutdownControl());
    w->f_shutprompt = std::make_unique<services::Tf_shutprompt>();
    w->f_about = std::make_unique<Tf_about>();
    timetables::TimetableEditors& timetableEditors = *w->f_speaker->timetableEditors();
    auto entryEditor =
        std::make_unique<timetables::Tfschplaymp3>(services, *w->DM, timetableEditors.bell);
    // The raw pointer is kept because ownership moves into the Windows object before attach is
    // called below.
    timetables::Tfschplaymp3* fschplaymp3 = entryEditor.get();
    w->fschplaymp3 = std::move(entryEditor);
    {
        // The editor copies the main window's voice list; the mark dialogs come later.
        plans::Tfschreader::Hooks hooks;
        QComboBox* voices = w->f_speaker->flatComboBox1;
        for (int i = 0; i < voices->count(); ++i) hooks.voices << voices->itemText(i);
        // Unlike the copied list, the index is read from the main window's box each time the hook
        // runs.
        hooks.mainVoiceIndex = [voices] { return voices->currentIndex(); };
        Windows* all = w.get();
        // Finsertrate and Finsertvoice are created further down, so the hooks look them up through
        // `all` when called rather than capturing them now. Both hold `services` by reference,
        // which must outlive the windows.
        hooks.askRate = [all, &services] {
            return plans::askValue(*services.prompter, all->Finsertrate.get());
        };
        hooks.askVolume = [all, &services] {
            return plans::askValue(*services.prompter, all->Finsertvoice.get());
        };
        w->fschreader = std::make_unique<plans::Tfschreader>(services, *w->DM, std::move(hooks));
    }
    w->f_password = std::make_unique<services::Tf_password>(services);
    w->faddholiday = std::make_unique<broadcast::Tfaddholiday>(w->DM->Q_holiday(), *services.clock);
    w->freminder = std::make_unique<services::Tfreminder>(
        w->DM->Q_reminder(), [&services](int count) { return services.randomIndex(count); });
    auto timetableList =
        std::make_unique<timetables::TFscheduling>(services, *w->DM, timetableEditors.bell);
    auto timetableAdd = std::make_unique<timetables::TFschedul_add>(services, *w->DM);
    // attach receives all three editors while two of them are still owned locally, and ownership
    // moves afterwards.
    timetableEditors.attach(fschplaymp3, timetableList.get(), timetableAdd.get());
    w->Fscheduling = std::move(timetableList);
    w->Fschedul_add = std::move(timetableAdd);
    auto loopDialog = std::make_unique<speech::TFcycleread>(services);
    // The loop dialog is handed over only when the main window has a reading part; otherwise it is
    // created but left unconnected.
    if (auto* reading = w->f_speaker->reading()) reading->setLoopDialog(loopDialog.get());
    w->Fcycleread = std::move(loopDialog);
    w->Fmodifytelltime =
        std::make_unique<timeann::TFmodifytelltime>(w->DM->Q_telltime(), *services.prompter);
    auto checkWindow =
        std::make_unique<check::TFcheckunplay>(w->f_speaker->channel(), *services.prompter);
    checkWindow->setLoudness(services.loudness);
    w->Fcheckunplay = std::move(checkWindow);
    // buildRecorder gets the whole Windows object once the check window has been stored in it.
    w->f_speaker->buildRecorder(*w);
    w->ftmptime =
        std::make_unique<bellschedule::Tftmptime>(services, *w->DM, *w->f_speaker->bellScheduler());
    w->Finsertrate = plans::makeInsertRate();
    w->Ffindtxt = std::make_unique<plans::TFfindtxt>(*services.prompter);
    w->Finsertvoice = plans::makeInsertVoice();
    w->f_speaker->buildSpeechSettings(*w);  // after the rate and volume dialogs
    w->Fcalendar = w->f_speaker->makeCalendarWindow();
    w->Fimportics = std::make_unique<broadcast::Fimportics>(services, w->DM->Q_holiday());
    // Handing the set over last gives the main window every dialog already created.
    w->f_speaker->setWindows(w.get());
    return w;
}

}  // namespace app
