// The main window's speech settings: the settings dialog (toolbar 设置, menu 朗读设置), the
// add-mark dialog, the reading-pause group of the settings page, the date format chooser and
// the editor's mark-insertion commands.
#include "speaker/app/mainwindow.h"

#include "platform/prompter/prompter.h"
#include "speaker/app/windows.h"
#include "speaker/core/dm.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/core/services.h"
#include "speaker/plans/smalldialogs.h"
#include "speaker/speech/manualreading.h"
#include "speaker/speech/readers.h"
#include "speaker/speechsettings/faddbiaodian.h"
#include "speaker/speechsettings/fdateformat.h"
#include "speaker/speechsettings/fdelaytime.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

namespace app {

namespace {
// Shows a non-blocking window and brings it to the front.
void showOnTop(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}
}  // namespace

void Tf_speaker::inserttext(const QString& text) {
    // Before a selection, which stays whole and selected: a mark must not replace the text
    // it is meant for. One edit the editor can undo.
    QTextCursor cursor = Memo1->textCursor();
    // Example: with "abc" selected at 5..8 and "※" inserted, the shift is 1 and the selection
    // becomes 6..9, still "abc". With no selection, start equals end and the cursor stays after
    // the inserted text.
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    cursor.setPosition(start);
    cursor.insertText(text);
    if (end > start) {
        // After insertText the position is just past the new text, so the shift equals its length.
        const int shift = cursor.position() - start;
        cursor.setPosition(start + shift);
        cursor.setPosition(end + shift, QTextCursor::KeepAnchor);
    }
    Memo1->setTextCursor(cursor);
    Memo1->setFocus();
}

// Builds the settings and add-mark dialogs, the date chooser, the context-menu commands and the
// pause group, and stores the dialogs in w. The lambdas keep w's address, so w must outlive them.
void Tf_speaker::buildSpeechSettings(Windows& w) {
    // The settings dialog.
    speechsettings::TFdelaytime::Hooks hooks;
    // After pauses are saved, the star pause goes to delay2 and the reader reloads its delay
    // strings from the delay table.
    hooks.pausesSaved = [this](int starpause) {
        delay2 = starpause;
        if (reading_) reading_->reader().getdelaystring(dm_.q_delaytime());
    };
    hooks.rolesSaved = [this] { refreshRoleCaptions(); };
    Windows* all = &w;
    hooks.addMark = [all] { showOnTop(all->Faddbiaodian.get()); };
    QStringList voices;
    // The voice names are copied from flatComboBox1 now; voices added later do not reach the
    // dialog.
    for (int i = 0; i < flatComboBox1->count(); ++i) voices << flatComboBox1->itemText(i);
    auto settings =
        std::make_unique<speechsettings::TFdelaytime>(services_, dm_, voices, std::move(hooks));
    auto addMark =
        std::make_unique<speechsettings::TFaddbiaodian>(dm_.q_delaytime(), *services_.prompter);
    speechsettings::TFdelaytime* dialog = settings.get();
    // The raw pointer stays valid only while w.Fdelaytime owns the dialog.
    addMark->added = [dialog] { dialog->refresh(); };
    w.Fdelaytime = std::move(settings);
    w.Faddbiaodian = std::move(addMark);
    // Each name is tried as a button and as an action, so either kind opens the same dialog.
    for (const char* name : {"sb_delay", "N63"}) {
        if (auto* b = findChild<QToolButton*>(QString::fromLatin1(name))) {
            b->setEnabled(true);
            connect(b, &QToolButton::clicked, dialog, [dialog] { showOnTop(dialog); });
        }
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, dialog, [dialog] { showOnTop(dialog); });
        }
    }

    // The date format chooser, placed under its button.
    speechsettings::Tfdateformat::Hooks dateHooks;
    dateHooks.current = [this] { return datetimetype; };
    dateHooks.setCurrent = [this](int type) { datetimetype = type; };
    dateHooks.insert = [this](const QString& text) { inserttext(text); };
    auto chooser = std::make_unique<speechsettings::Tfdateformat>(services_, std::move(dateHooks));
    speechsettings::Tfdateformat* dates = chooser.get();
    w.fdateformat = std::move(chooser);
    if (auto* b = findChild<QToolButton*>(QStringLiteral("SB_time"))) {
        b->setEnabled(true);
        connect(b, &QToolButton::clicked, dates, [b, dates] {
            // Aligns the chooser's left edge with the button's screen x, at a fixed y of 136.
            dates->move(b->mapToGlobal(QPoint(0, 0)).x(), 136);
            showOnTop(dates);
        });
    }

    // The mark-insertion commands of the editor's context menu.
    if (reading_) {
        QMenu* menu = reading_->contextMenu();
        menu->addSeparator();
        QAction* star = menu->addAction(QStringLiteral("插入延时符号  (&Y)"));
        star->setObjectName(QStringLiteral("N61"));
        connect(star, &QAction::triggered, this, [this] { inserttext(QStringLiteral("※")); });
        QMenu* roles = menu->addMenu(QStringLiteral("插入朗读角色"));
        roles->setObjectName(QStringLiteral("N62"));
        // Six role entries start with no text; refreshRoleCaptions fills them by the object names
        // Nreader1 to Nreader6. The third entry, for example, inserts 【角色3】.
        for (int i = 0; i < 6; ++i) {
            QAction* role = roles->addAction(QString());
            role->setObjectName(QStringLiteral("Nreader%1").arg(i + 1));
            connect(role, &QAction::triggered, this,
                    [this, i] { inserttext(QStringLiteral("【角色%1】").arg(i + 1)); });
        }
        QAction* rate = menu->addAction(QStringLiteral("插入语速"));
        rate->setObjectName(QStringLiteral("N70"));
        connect(rate, &QAction::triggered, this, [this, all] {
            // If askValue returns no value, nothing is inserted.
            if (auto v = plans::askValue(*services_.prompter, all->Finsertrate.get()))
                inserttext(QStringLiteral("【语速%1】").arg(*v));
        });
        QAction* volume = menu->addAction(QStringLiteral("插入音量"));
        volume->setObjectName(QStringLiteral("N72"));
        connect(volume, &QAction::triggered, this, [this, all] {
            if (auto v = plans::askValue(*services_.prompter, all->Finsertvoice.get()))
                inserttext(QStringLiteral("【音量%1】").arg(*v));
        });
        // Sets the captions once the actions exist; saving roles sets them again through
        // rolesSaved.
        refreshRoleCaptions();
    }

    // The reading-pause group of the settings page.
    if (auto* group = findChild<QGroupBox*>(QStringLiteral("GroupBox6"))) {
        // The ranges are set before the values, so a stored delay above a spin box's default
        // maximum of 99 is not clipped.
        S_delay1->setRange(1, 10000000);
        S_delay2->setRange(1, 1000000);
        S_delay1->setValue(delay1);
        S_delay2->setValue(delay2);
        auto* save = new QPushButton(QStringLiteral("保存"), group);
        save->setObjectName(QStringLiteral("BitBtn6"));
        group->layout()->addWidget(save);
        // Writes the check box and both delays to the preferences, and updates the window's fields
        // at the same time.
        connect(save, &QPushButton::clicked, this, [this] {
            core::Preferences prefs = services_.preferences();
            prefs.writeBool(core::pref::Isdealy, chk_delay1->isChecked());
            prefs.writeInt(core::pref::Delay1, S_delay1->value());
            prefs.writeInt(core::pref::Delay2, S_delay2->value());
            isdelay = chk_delay1->isChecked();
            delay1 = S_delay1->value();
            delay2 = S_delay2->value();
            services_.tellSaved(prefs);
        });
        group->setEnabled(true);
    }
}

// Reads the captions from the preferences and indexes the first six, so captions must hold at
// least six entries.
void Tf_speaker::refreshRoleCaptions() {
    const speech::Readers readers = speech::getreader(services_.preferences());
    for (int i = 0; i < 6; ++i)
        if (auto* a = findChild<QAction*>(QStringLiteral("Nreader%1").arg(i + 1)))
            a->setText(readers.captions[size_t(i)]);
}

}  // namespace app
