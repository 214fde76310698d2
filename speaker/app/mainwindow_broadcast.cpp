// The main window's text broadcasts: the today list SGrid1 with its scheduler, and the list of
// dates without broadcasts on the settings page with the holiday flags.
#include "speaker/app/mainwindow.h"

#include "platform/clock/clock.h"
#include "platform/trace/trace.h"
#include "speaker/app/windows.h"
#include "speaker/bells/backgroundmusic.h"
#include "speaker/broadcast/holidays.h"
#include "speaker/broadcast/textscheduler.h"
#include "speaker/core/dm.h"
#include "speaker/core/prefvalues.h"
#include "speaker/core/services.h"
#include "speaker/editor/documenteditor.h"
#include "speaker/services/password.h"
#include "speaker/speech/manualreading.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace app {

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
    hooks.textPageActive = [this] { return RzPageControl1->currentWidget() == TabSheet1; };
    hooks.setMusicVolume = [this](int volume) { bj_v1->setValue(volume); };
    hooks.musicPlay = [this] {
        if (backgroundMusic_) backgroundMusic_->bj_playClick();
    };
    hooks.musicStop = [this] {
        if (backgroundMusic_) backgroundMusic_->stopOwnMusic();
    };
    textScheduler_ = std::make_unique<broadcast::TextScheduler>(services_, dm_, std::move(hooks));
    textScheduler_->attach(SGrid1);
    if (reading_) reading_->clearPlanPlaying = [this] { textScheduler_->planplaying = false; };
    // First of the day's rebuilds.
    connect(this, &Tf_speaker::dateChanged, textScheduler_.get(),
            [this] { textScheduler_->newDay(); });
}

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
        if (auto* column = qobject_cast<QBoxLayout*>(box->layout())) column->insertLayout(0, row);
        box->setEnabled(true);
    }
    broadcast::HolidayList::Hooks hooks;
    hooks.confirmPassword = [this] {
        return windows_ && services::askPassword(services_, *windows_->f_password);
    };
    hooks.status = [this](const QString& text) { setStatusText(3, text); };
    hooks.addDialog = [this]() -> QDialog* {
        return windows_ ? windows_->faddholiday.get() : nullptr;
    };
    // A day without broadcasts says so beside the date and in the status bar.
    auto* stripNote = new QLabel(StaticText12->parentWidget());
    stripNote->setObjectName(QStringLiteral("DayNote"));
    stripNote->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold;"));
    if (auto* strip = qobject_cast<QBoxLayout*>(StaticText12->parentWidget()->layout()))
        strip->insertWidget(strip->indexOf(StaticText12) + 1, stripNote);
    auto* barNote = new QLabel(statusBar());
    barNote->setObjectName(QStringLiteral("StatusDayNote"));
    statusBar()->addPermanentWidget(barNote);
    hooks.setFlags = [this, stripNote, barNote](const broadcast::HolidayFlags& flags) {
        // A change of the day's flags is recorded: the preview names the date to fix.
        if (flags.notextday != notextday || flags.nomusicday != nomusicday) {
            services_.trace->record(
                QStringLiteral("holiday"),
                {{QStringLiteral("date"), core::dateText(services_.clock->now().date())},
                 {QStringLiteral("notext"), flags.notextday},
                 {QStringLiteral("nomusic"), flags.nomusicday}});
        }
        notextday = flags.notextday;
        nomusicday = flags.nomusicday;
        services_.clock->wakeWallRests();  // the schedulers read the flags
        QStringList notes;
        if (flags.notextday) notes << QStringLiteral("今日不播音");
        if (flags.nomusicday) notes << QStringLiteral("今日不播铃声");
        const QString note = notes.join(QStringLiteral("，"));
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
        if (RzPageControl1->widget(index) == TabSheet3) holidays_->lock();
    });
    // Last of the day's rebuilds: the flags follow the lists.
    connect(this, &Tf_speaker::dateChanged, holidays_.get(), [this] { holidays_->evaluate(); });
}

}  // namespace app
