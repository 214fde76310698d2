// The main window's daily shutdown and planned task: the group "关机设定" on the settings page,
// the toolbar's 定时任务, the checks on the clock tick and the end of the desktop session.
#include "speaker/app/mainwindow.h"

#include "platform/prompter/prompter.h"
#include "platform/system/power.h"
#include "speaker/app/windows.h"
#include "speaker/core/services.h"
#include "speaker/services/password.h"
#include "speaker/services/shutdown.h"
#include "speaker/speech/manualreading.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>

namespace app {

// Creates the shutdown controller with hooks into this window, then adds the save button and note
// to GroupBox2 and wires the planned-task button. The hooks capture this and are called later by
// the controller.
void Tf_speaker::buildShutdown() {
    services::ShutdownControl::Hooks hooks;
    // Stops the manual reading through its stop handler; requestStop below calls the window's
    // stopReading function instead, when one is set.
    hooks.stopReading = [this] {
        if (reading_) reading_->SB_stopClick();
    };
    hooks.readingBusy = [this] { return reading_ && reading_->active(); };
    hooks.requestStop = [this] {
        if (stopReading) stopReading();
    };
    // Returns null before the windows exist. The static_cast takes f_shutprompt to be a
    // Tf_shutprompt.
    hooks.promptWindow = [this]() -> services::Tf_shutprompt* {
        return windows_ ? static_cast<services::Tf_shutprompt*>(windows_->f_shutprompt.get())
                        : nullptr;
    };
    hooks.status = [this](int panel, const QString& text) { setStatusText(panel, text); };
    hooks.saveForExit = [this] { saveExitPreferences(); };
    shutdown_ = std::make_unique<services::ShutdownControl>(services_, std::move(hooks));
    // Without a power control, the end of the session never reaches this window.
    if (services_.power)
        connect(services_.power, &platform::PowerControl::systemEnding, this,
                &Tf_speaker::sessionEnd);

    if (auto* group = findChild<QGroupBox*>(QStringLiteral("GroupBox2"))) {
        SpeedButton1 = new QToolButton(group);
        SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
        SpeedButton1->setText(QStringLiteral("保存"));
        SpeedButton1->setToolTip(QStringLiteral("保存"));
        auto* note = new QLabel(
            QStringLiteral(
                "注意：如果设定定时关机，那么当时间在那个设置时间后运行本软件就会自动关机。 "),
            group);
        note->setWordWrap(true);
        // Both widgets are appended to the group's existing layout, the button above the note.
        group->layout()->addWidget(SpeedButton1);
        group->layout()->addWidget(note);
        group->setEnabled(true);
        connect(SpeedButton1, &QToolButton::clicked, this, &Tf_speaker::SpeedButton1Click);
    }
    if (auto* sch = findChild<QToolButton*>(QStringLiteral("SB_sch"))) {
        sch->setEnabled(true);
        connect(sch, &QToolButton::clicked, this, &Tf_speaker::SB_schClick);
    }
}

// Asks for the password first, then the controller saves the four choices and status panel 3 shows
// the result. For Saved at 07:30 with alltimes checked, the panel reads "关机设定已保存：每天 07:30 关机". Any
// result other than Disarmed or Saved reads as not saved.
void Tf_speaker::SpeedButton1Click() {
    if (!windows_ || !services::askPassword(services_, *windows_->f_password)) return;
    using Result = services::ShutdownControl::SaveResult;
    const Result result = shutdown_->save(CheckBox5->isChecked(), TimeEdit1->time(),
                                          CheckBox6->isChecked(), alltimes->isChecked());
    // Every outcome is told, also the ones without a box.
    const QString time = TimeEdit1->time().toString(QStringLiteral("HH:mm"));
    setStatusText(
        3, result == Result::Disarmed ? QStringLiteral("关机设定已保存：不定时关机")
           : result == Result::Saved
               ? QStringLiteral("关机设定已保存：%1 %2 关机")
                     .arg(alltimes->isChecked() ? QStringLiteral("每天") : QStringLiteral("本次"),
                          time)
               : QStringLiteral("关机设定未保存"));
}

void Tf_speaker::SB_schClick() {
    if (windows_ && windows_->f_sch) services_.prompter->exec(*windows_->f_sch);
}

// shutdown_ is made in buildShutdown before the signal is connected, so it exists whenever this
// runs.
void Tf_speaker::sessionEnd() {
    shutdown_->endSession();
}

}  // namespace app
