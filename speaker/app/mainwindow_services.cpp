// The main window's system services: backup and restore of the database (File menu), the
// autostart entry and the computer's volume (settings page), the daily tips (Help menu).
#include "common/failuretext.h"
#include "speaker/app/mainwindow.h"

#include "platform/audio/devicevolume.h"
#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "platform/system/autostart.h"
#include "platform/trace/trace.h"
#include "speaker/app/startup.h"
#include "speaker/app/windows.h"
#include "speaker/bells/musiclibrary.h"
#include "speaker/bellschedule/bellscheduler.h"
#include "speaker/broadcast/holidays.h"
#include "speaker/broadcast/textscheduler.h"
#include "speaker/core/dm.h"
#include "speaker/core/preferences.h"
#include "speaker/core/services.h"
#include "speaker/services/backup.h"
#include "speaker/services/password.h"
#include "speaker/timeann/timeann.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

namespace app {

namespace {
// Name of the autostart entry file inside the services' autostart folder; building the page and
// saving both use it, so the box reads the same entry that SB_save1Click writes.
const QString kAutostartFile = QStringLiteral("quilla-speaker.desktop");

// Builds the entry from the folder the services give. Both callers check first that the folder is
// not empty and skip the entry when it is.
platform::Autostart autostartOf(const core::Services& services) {
    return platform::Autostart(services.autostartDir, kAutostartFile);
}
}  // namespace

// Enables and connects the File menu's backup and restore, the Help menu's tips, the volume group
// and a new autostart group. Each action or group is wired only when findChild finds it, so one
// that is absent leaves the others working.
void Tf_speaker::buildServices() {
    if (auto* backup = findChild<QAction*>(QStringLiteral("N47"))) {
        backup->setEnabled(true);
        connect(backup, &QAction::triggered, this, &Tf_speaker::N47Click);
    }
    if (auto* restore = findChild<QAction*>(QStringLiteral("N49"))) {
        restore->setEnabled(true);
        connect(restore, &QAction::triggered, this, &Tf_speaker::N49Click);
    }

    if (auto* tips = findChild<QAction*>(QStringLiteral("N46"))) {
        tips->setEnabled(true);
        connect(tips, &QAction::triggered, this, &Tf_speaker::N46Click);
    }

    // The computer's volume: slider with its ends, read-out and save button.
    if (auto* volume = findChild<QGroupBox*>(QStringLiteral("GroupBox5"))) {
        // The row is added only when the group's layout is a box layout; otherwise Label13 and
        // BitBtn2 are not made here, which is why the slot and the connection below test them.
        if (auto* column = qobject_cast<QBoxLayout*>(volume->layout())) {
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(QStringLiteral("0"), volume));
            row->addWidget(TrackBar5, 1);
            row->addWidget(new QLabel(QStringLiteral("100"), volume));
            // Starting read-out until the slider moves; after that the valueChanged slot rewrites
            // it, e.g. a value of 75 shows "(75)".
            Label13 = new QLabel(QStringLiteral("(90)"), volume);
            Label13->setObjectName(QStringLiteral("Label13"));
            row->addWidget(Label13);
            BitBtn2 = new QToolButton(volume);
            BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
            BitBtn2->setText(QStringLiteral("保存"));
            BitBtn2->setToolTip(QStringLiteral("保存"));
            row->addWidget(BitBtn2);
            column->addLayout(row);
        }
        TrackBar5->setToolTip(QStringLiteral("音量"));
        volume->setEnabled(true);
        // Moving the slider only changes the read-out; the preference and the computer's volume
        // change only when BitBtn2 is clicked.
        connect(TrackBar5, &QSlider::valueChanged, this, [this](int value) {
            if (Label13) Label13->setText(QStringLiteral("(%1)").arg(value));
        });
        if (BitBtn2) connect(BitBtn2, &QToolButton::clicked, this, &Tf_speaker::BitBtn2Click);
    }

    // The autostart box gets a group of its own with its save button.
    auto* group = new QGroupBox(QStringLiteral("开机自动运行"), TabSheet3);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* row = new QHBoxLayout(group);
    // Reparenting moves the existing checkbox into the new group, so it is shown only there.
    CheckBox7->setParent(group);
    row->addWidget(CheckBox7);
    SB_save1 = new QToolButton(group);
    SB_save1->setObjectName(QStringLiteral("SB_save1"));
    SB_save1->setText(QStringLiteral("保存"));
    SB_save1->setToolTip(QStringLiteral("保存"));
    row->addWidget(SB_save1);
    row->addStretch(1);
    // Below the speech delays (their cell is taken), beside the remote control's group.
    if (auto* grid = qobject_cast<QGridLayout*>(TabSheet3->layout())) grid->addWidget(group, 3, 1);
    connect(SB_save1, &QToolButton::clicked, this, &Tf_speaker::SB_save1Click);
    // The box shows whether the entry exists, so saving another setting keeps it.
    const bool canAutostart = !services_.autostartDir.isEmpty();
    // With no autostart folder the whole group is disabled and the box stays unchecked;
    // SB_save1Click also returns early in that case.
    group->setEnabled(canAutostart);
    CheckBox7->setChecked(canAutostart && autostartOf(services_).exists());
}

// Reads the saved percentage from the ini file, not from the slider, and clamps it to 0..100, so a
// hand-edited 150 becomes 100. It is passed as a fraction: 80 becomes 0.8.
void Tf_speaker::applySystemVolume() {
    const int percent = std::clamp(
        core::Preferences(services_.iniPath()).readInt(core::pref::Default_Voice), 0, 100);
    // Without a sound server (or on the null device) nothing is set and nothing is said.
    const bool set = services_.audio &&
                     platform::setDeviceVolume(*services_.audio, float(percent) / 100.0f, false);
    // Recorded whether or not the volume was set, so a missing device shows as set false.
    services_.trace->record(QStringLiteral("volume"),
                            {{QStringLiteral("percent"), percent}, {QStringLiteral("set"), set}});
}

// The slider's value is written first because applySystemVolume reads the value back from the ini
// file rather than from the slider.
void Tf_speaker::BitBtn2Click() {
    core::Preferences prefs = services_.preferences();
    prefs.writeInt(core::pref::Default_Voice, TrackBar5->value());
    // Also at once: a saved 80 that leaves the computer at 90 % reads as a fault.
    applySystemVolume();
    // The save is reported last, after the volume has been applied.
    services_.tellSaved(prefs);
}

// Does nothing before the windows exist or when there is no reminder window.
void Tf_speaker::N46Click() {
    if (windows_ && windows_->freminder) services_.prompter->exec(*windows_->freminder);
}

// Backs up the open connection with its key into the program's backup folder, under a name made
// from today's date on the services' clock. A failure goes to the trace with file and detail and
// to a warning. A success goes to the trace and to an info box that shows the path in native
// separators on a second line, indented by twelve spaces.
void Tf_speaker::N47Click() {
    const QString folder = services_.programFile(QStringLiteral("backup"));
    const services::CopyResult r = services::backupDatabase(
        dm_.conn1(), dm_.key(), folder, services::backupFileName(services_.clock->now().date()));
    if (!r.ok) {
        services_.trace->record(
            QStringLiteral("backup.fail"),
            {{QStringLiteral("file"), r.file}, {QStringLiteral("detail"), r.error}});
        services_.prompter->showwarning(QStringLiteral("数据备份失败：") +
                                        common::failureText(r.error));
        return;
    }
    services_.trace->record(QStringLiteral("backup"), {{QStringLiteral("file"), r.file}});
    services_.prompter->showinfo(QStringLiteral("数据备份在：\n") + QString(12, QLatin1Char(' ')) +
                                 QDir::toNativeSeparators(r.file));
}

// Restore steps in order: password, file choice, confirmation, check of the file, end of any
// reading, copy, then reopen and refill. Every step that fails or is declined returns before the
// data is replaced.
void Tf_speaker::N49Click() {
    // Also returns when the windows are not built yet, since the password window comes from them.
    if (!windows_ || !services::askPassword(services_, *windows_->f_password)) return;
    const QString file = services_.prompter->chooseFile(
        QStringLiteral("数据还原"), QStringLiteral("备份文件 (*.mbk)"),
        services_.programFile(QStringLiteral("backup")));
    // An empty name means the chooser was cancelled.
    if (file.isEmpty()) return;
    // No is the default: an Enter pressed by habit must not replace the data.
    const auto answer = services_.prompter->message(
        {platform::MessageKind::Question, QStringLiteral("询问"),
         QStringLiteral("警告：数据还原将会把现有数据删除，\n用备份的数据取代,还要继续吗?"),
         QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
    if (answer != QMessageBox::Yes) return;
    // A file that is not a database of this program never replaces the data.
    const QString refusal = services::restoreRefusal(file, dm_.key(), core::DM::tableNames());
    // A non-empty text is the reason for the refusal; it goes to the trace and, through
    // failureText, to the warning.
    if (!refusal.isEmpty()) {
        services_.trace->record(
            QStringLiteral("restore.fail"),
            {{QStringLiteral("file"), file}, {QStringLiteral("detail"), refusal}});
        services_.prompter->showwarning(
            QStringLiteral("所选文件不是本软件的备份数据，数据没有还原。\n") +
            common::failureText(refusal));
        return;
    }
    // A reading of a plan that may no longer exist ends first.
    if (stopReading) stopReading();
    // Besides the chosen file, the copy gets the backup folder and a name made from the current
    // date and time on the services' clock.
    const services::CopyResult r = services::restoreDatabase(
        dm_.conn1(), dm_.key(), file, services_.programFile(QStringLiteral("backup")),
        services::safetyFileName(services_.clock->now()));
    if (!r.ok) {
        services_.trace->record(
            QStringLiteral("restore.fail"),
            {{QStringLiteral("file"), file}, {QStringLiteral("detail"), r.error}});
        services_.prompter->showwarning(QStringLiteral("数据还原失败，现有数据没有改变：") +
                                        common::failureText(r.error));
        return;
    }
    // Runs only after a successful copy. The connection is reopened before the refill so that the
    // loaders read the restored data.
    dm_.reopen();
    rebuildFromData();
    services_.trace->record(QStringLiteral("restore"), {{QStringLiteral("file"), file}});
    services_.prompter->showinfo(QStringLiteral("数据还原成功!"));
}

// Calls the loaders of each part that shows stored data: the history, the library, the announcer,
// three bell-scheduler steps, two text-scheduler steps, and the holidays last. library_, announcer
// and the schedulers are dereferenced without checks, so this may run only once they are built.
void Tf_speaker::rebuildFromData() {
    fillHistory();
    library_->getfilelist();
    announcer->getsgrid3data();
    bellScheduler_->getschlist();
    bellScheduler_->getsgrid2data();
    bellScheduler_->chkhaveplayed();
    textScheduler_->gettodaydata();
    textScheduler_->chkhaveplayed1();
    holidays_->evaluate();
}

// Asks for the password first. Without an autostart folder it then returns with no message.
void Tf_speaker::SB_save1Click() {
    if (!windows_ || !services::askPassword(services_, *windows_->f_password)) return;
    if (services_.autostartDir.isEmpty()) return;
    const platform::Autostart entry = autostartOf(services_);
    const bool on = CheckBox7->isChecked();
    QString error;
    // A checked box writes an entry that starts programPath under the product name; an unchecked
    // box removes the entry. On failure either call fills error.
    const bool ok =
        on ? entry.enable(services_.programPath, QString::fromLatin1(kProductName), &error)
           : entry.disable(&error);
    // A failure is not traced, and the box keeps its state even if it no longer matches the entry.
    if (!ok) {
        services_.prompter->showwarning(QStringLiteral("保存失败：") + common::failureText(error));
        return;
    }
    services_.trace->record(QStringLiteral("autostart"), {{QStringLiteral("on"), on}});
    services_.prompter->showinfo(QStringLiteral("保存成功!"));
}

}  // namespace app
