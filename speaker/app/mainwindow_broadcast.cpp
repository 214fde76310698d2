// The main window's text broadcasts: the today list SGrid1 with its scheduler, and the list of
// dates without broadcasts on the settings page with the holiday flags.
#include "speaker/app/mainwindow.h"

#include "common/failuretext.h"
#include "common/filepublish.h"
#include "common/textfile.h"
#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "speaker/app/windows.h"
#include "speaker/bells/backgroundmusic.h"
#include "speaker/bellschedule/bellscheduler.h"
#include "speaker/broadcast/fcalendar.h"
#include "speaker/broadcast/fimportics.h"
#include "speaker/broadcast/holidays.h"
#include "speaker/broadcast/icscalendar.h"
#include "speaker/broadcast/textscheduler.h"
#include "speaker/core/dm.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/core/prefvalues.h"
#include "speaker/core/services.h"
#include "speaker/editor/documenteditor.h"
#include "speaker/services/password.h"
#include "speaker/speech/manualreading.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace app {

// Hands the scheduler its links to the editor, the reading, the voices and the music as lambdas.
// Most of them check their pointer when called, not when built, so a member that is absent at that
// moment is skipped. The hooks are moved into the scheduler, so the local object must not be used
// after construction.
void Tf_speaker::buildTextSchedule() {
    broadcast::TextScheduler::Hooks hooks;
    hooks.memo = Memo1;
    // A scheduled reading shows the plan's text; the document comes back when the plan ends.
    hooks.showPlanText = [this](const QString& title, const QString& text) {
        if (editor_) editor_->showPlanText(title, text, true);
    };
    hooks.planEnded = [this] {
        if (editor_) editor_->planEnded();
    };
    hooks.reading = reading_.get();
    hooks.voices = [this] { return voicePanel_; };
    hooks.notextday = [this] { return notextday; };
    hooks.weekdayOf = [this](const QDate& date) { return runWeekday(date); };
    // The text page counts as active only while the page control shows TabSheet1.
    hooks.textPageActive = [this] { return RzPageControl1->currentWidget() == TabSheet1; };
    // Writes the volume into bj_v1, the music volume used while reading, so the music panel's own
    // volume logic takes it from the spin box.
    hooks.setMusicVolume = [this](int volume) { bj_v1->setValue(volume); };
    hooks.musicPlay = [this] {
        if (backgroundMusic_) backgroundMusic_->bj_playClick();
    };
    hooks.musicStop = [this] {
        if (backgroundMusic_) backgroundMusic_->stopOwnMusic();
    };
    textScheduler_ = std::make_unique<broadcast::TextScheduler>(services_, dm_, std::move(hooks));
    textScheduler_->attach(SGrid1);
    // Set only after textScheduler_ exists, because the lambda dereferences it without a check.
    if (reading_) reading_->clearPlanPlaying = [this] { textScheduler_->planplaying = false; };
    // First of the day's rebuilds.
    connect(this, &Tf_speaker::dateChanged, textScheduler_.get(),
            [this] { textScheduler_->newDay(); });
}

// Adds the 修改, 增加 and 删除 buttons only when the grid's parent is a QGroupBox. The connections near
// the end are guarded by SB_modi, so without that box the list runs with no buttons wired.
void Tf_speaker::buildHolidays() {
    auto* box = qobject_cast<QGroupBox*>(Grid3->parentWidget());
    if (box) {
        auto* row = new QHBoxLayout;
        SB_modi = new QToolButton(box);
        SB_modi->setObjectName(QStringLiteral("SB_modi"));
        SB_modi->setText(QStringLiteral("修改"));
        SB_add = new QToolButton(box);
        SB_add->setObjectName(QStringLiteral("SB_add"));
        SB_add->setText(QStringLiteral("增加"));
        SB_del = new QToolButton(box);
        SB_del->setObjectName(QStringLiteral("SB_del"));
        SB_del->setText(QStringLiteral("删除"));
        SB_del->setToolTip(QStringLiteral("删除选中的日期（Ctrl+Delete）"));
        for (QToolButton* b : {SB_modi, SB_add, SB_del}) row->addWidget(b);
        row->addStretch(1);
        // The row goes in at index 0, above the grid, but only if the box's layout is a box
        // layout.
        if (auto* column = qobject_cast<QBoxLayout*>(box->layout())) column->insertLayout(0, row);
        box->setEnabled(true);
    }
    // Without windows_, confirmPassword answers false and addDialog returns nullptr, so the list
    // must handle a refused password and a missing dialog.
    broadcast::HolidayList::Hooks hooks;
    hooks.confirmPassword = [this] {
        return windows_ && services::askPassword(services_, *windows_->f_password);
    };
    // Holiday messages use status panel 3, the same panel as other notices without a person.
    hooks.status = [this](const QString& text) { setStatusText(3, text); };
    hooks.addDialog = [this]() -> QDialog* {
        return windows_ ? windows_->faddholiday.get() : nullptr;
    };
    // A day without broadcasts says so beside the date and in the status bar.
    auto* stripNote = new QLabel(StaticText12->parentWidget());
    stripNote->setObjectName(QStringLiteral("DayNote"));
    stripNote->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold;"));
    // The note sits right after StaticText12 when its parent has a box layout; otherwise the label
    // is only a child of that parent.
    if (auto* strip = qobject_cast<QBoxLayout*>(StaticText12->parentWidget()->layout()))
        strip->insertWidget(strip->indexOf(StaticText12) + 1, stripNote);
    auto* barNote = new QLabel(statusBar());
    barNote->setObjectName(QStringLiteral("StatusDayNote"));
    statusBar()->addPermanentWidget(barNote);
    // applyDay runs first so the day's flags are in place before the same dayNote text goes to
    // both labels.
    hooks.setDay = [this, stripNote, barNote](const broadcast::DayPlan& day) {
        applyDay(day);
        const QString note = broadcast::dayNote(day);
        stripNote->setText(note);
        barNote->setText(note);
    };
    holidays_ =
        std::make_unique<broadcast::HolidayList>(services_, dm_.Q_holiday(), std::move(hooks));
    holidays_->attach(Grid3);
    if (SB_modi) {
        connect(SB_modi, &QToolButton::clicked, holidays_.get(),
                &broadcast::HolidayList::SB_modiClick);
        connect(SB_add, &QToolButton::clicked, holidays_.get(),
                &broadcast::HolidayList::SB_addClick);
        connect(SB_del, &QToolButton::clicked, holidays_.get(),
                &broadcast::HolidayList::SB_delClick);
    }
    // Showing the settings page locks the list again.
    connect(RzPageControl1, &QTabWidget::currentChanged, holidays_.get(), [this](int index) {
        // Fires on every tab change, but locks only when the page switched to is TabSheet3.
        if (RzPageControl1->widget(index) == TabSheet3) holidays_->lock();
    });
    // Last of the day's rebuilds: the flags follow the lists.
    connect(this, &Tf_speaker::dateChanged, holidays_.get(), [this] { holidays_->evaluate(); });
    // Dereferences bellScheduler_ without a check, so buildBellSchedule must run before this. The
    // hook goes through runWeekday, which needs holidays_, so it is set only after holidays_ is
    // built.
    bellScheduler_->weekdayOf = [this](const QDate& date) { return runWeekday(date); };
}

// The timetables hook reads Comb1's items, in order, each time it is called, so the calendar sees
// the current list of timetables.
std::unique_ptr<QDialog> Tf_speaker::makeCalendarWindow() {
    broadcast::Fcalendar::Hooks hooks;
    hooks.confirmPassword = [this] {
        return windows_ && services::askPassword(services_, *windows_->f_password);
    };
    hooks.timetables = [this] {
        QStringList names;
        for (int i = 0; i < Comb1->count(); ++i) names << Comb1->itemText(i);
        return names;
    };
    hooks.importFile = [this] {
        const QString file = services_.prompter->chooseFile(
            QStringLiteral("导入节假日"), QStringLiteral("iCalendar 日历 (*.ics);;所有文件 (*)"),
            QString());
        // An empty name means the chooser was cancelled. Nothing is imported without windows_ or
        // its Fimportics window.
        if (!file.isEmpty() && windows_ && windows_->Fimportics)
            static_cast<broadcast::Fimportics*>(windows_->Fimportics.get())->load(file);
    };
    hooks.exportFile = [this] { exportCalendar(); };
    return std::make_unique<broadcast::Fcalendar>(services_, dm_.Q_holiday(), std::move(hooks));
}

// Exports the rules stored in the holiday table as one iCalendar file. A failed write shows the
// warning and returns before the trace record and the success message, so only written exports are
// recorded, with their rule count.
void Tf_speaker::exportCalendar() {
    const QString file = services_.prompter->saveFile(
        QStringLiteral("导出校历"), QStringLiteral("iCalendar 日历 (*.ics)"),
        QStringLiteral("校历.ics"), QStringLiteral("ics"));
    if (file.isEmpty()) return;
    const auto rules = broadcast::readRules(dm_.Q_holiday());
    QString error;
    if (!common::writeFileWhole(file, broadcast::writeIcs(rules), &error)) {
        services_.prompter->showwarning(QStringLiteral("校历导出失败：") +
                                        common::failureText(error));
        return;
    }
    services_.trace->record(
        QStringLiteral("calendar.export"),
        {{QStringLiteral("file"), file}, {QStringLiteral("rules"), int(rules.size())}});
    services_.prompter->showinfo(QStringLiteral("校历已导出到：\n") + file);
}

void Tf_speaker::openCalendar() {
    // Without the windows or the calendar window, or when the password is refused, the calendar
    // stays closed.
    if (!windows_ || !windows_->Fcalendar) return;
    if (!services::askPassword(services_, *windows_->f_password)) return;
    static_cast<broadcast::Fcalendar*>(windows_->Fcalendar.get())->openUnlocked();
}

// Today's date is answered from today_, which applyDay sets. Any other date asks holidays_. Before
// holidays_ exists, Qt's dayOfWeek is used, 1 for Monday through 7 for Sunday.
int Tf_speaker::runWeekday(const QDate& date) const {
    if (date == today_.date) return today_.weekday;
    // Not evaluated yet (the moment between a new date and its evaluation).
    return holidays_ ? holidays_->dayOf(date).weekday : date.dayOfWeek();
}

// Order matters here. The flag check compares against notextday and nomusicday before they are
// overwritten, and before keeps the old today_ for the weekday and change checks below.
void Tf_speaker::applyDay(const broadcast::DayPlan& day) {
    // A change of the day's flags is recorded: the preview names the date to fix.
    if (day.notext != notextday || day.nomusic != nomusicday) {
        services_.trace->record(QStringLiteral("holiday"),
                                {{QStringLiteral("date"), core::dateText(day.date)},
                                 {QStringLiteral("notext"), day.notext},
                                 {QStringLiteral("nomusic"), day.nomusic}});
    }
    const broadcast::DayPlan before = today_;
    today_ = day;
    notextday = day.notext;
    nomusicday = day.nomusic;
    applySeason(day.date);
    // Only a Special day passes its own timetable. Every other kind passes an empty string.
    bellScheduler_->setDayTimetable(day.kind == broadcast::DayKind::Special ? day.timetable
                                                                            : QString());
    // An edit that makes today run as another weekday: the today list is walked again.
    if (before.date == day.date && before.weekday != day.weekday) textScheduler_->weekdayChanged();
    // Logged only when the day differs from the last one applied. The weekday is left out when
    // both text and music are off. The timetable is read after setDayTimetable, so it is the new
    // day's, and is left out on a day without music.
    if (before != day) {
        QJsonObject fields{{QStringLiteral("date"), core::dateText(day.date)},
                           {QStringLiteral("kind"), day.kind == broadcast::DayKind::Normal
                                                        ? QStringLiteral("normal")
                                                        : broadcast::kindCode(day.kind)},
                           {QStringLiteral("notext"), day.notext},
                           {QStringLiteral("nomusic"), day.nomusic}};
        if (!day.notext || !day.nomusic) fields.insert(QStringLiteral("weekday"), day.weekday);
        if (!day.nomusic)
            fields.insert(QStringLiteral("timetable"), bellScheduler_->ringingTimetable());
        services_.trace->record(QStringLiteral("day"), fields);
    }
    services_.clock->wakeWallRests();  // the schedulers read the day's rules
}

void Tf_speaker::applySeason(const QDate& today) {
    // Takes the season rule that holds on today. With none, nothing changes.
    const auto season = broadcast::seasonOn(broadcast::readRules(dm_.Q_holiday()), today);
    if (!season) return;
    core::Preferences prefs = services_.preferences();
    // Each change of season is applied once: a timetable chosen by hand afterwards stays.
    const QDate applied = prefs.readDate(core::pref::Season);
    // If the stored date is the season's start or later, this season was already applied, and a
    // timetable picked by hand since then is kept.
    if (applied.isValid() && applied >= season->date) return;
    // Stored before the timetable is looked up, so a missing timetable is reported once for this
    // season and not again on later days.
    prefs.writeDate(core::pref::Season, season->date);
    const int index = Comb1->findText(season->timetable);
    if (index < 0) {
        setStatusText(3, QStringLiteral("校历的换季时间表“%1”不存在").arg(season->timetable));
        return;
    }
    const QString from = Comb1->currentText();
    // If the season's timetable is already selected, Scheduling is not rewritten and no switch is
    // traced.
    if (index == Comb1->currentIndex()) return;
    Comb1->setCurrentIndex(index);  // the selector's change re-reads the entries
    // Stores the new index as the chosen timetable.
    prefs.writeInt(core::pref::Scheduling, index);
    services_.trace->record(QStringLiteral("timetable.switch"),
                            {{QStringLiteral("from"), from},
                             {QStringLiteral("to"), Comb1->currentText()},
                             {QStringLiteral("reason"), QStringLiteral("season")}});
}

}  // namespace app
