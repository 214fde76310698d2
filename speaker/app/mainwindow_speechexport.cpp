// The main window's speech export: the toolbar button and the two File menu commands.
#include "speaker/app/mainwindow.h"

#include "speaker/core/services.h"
#include "speaker/speech/manualreading.h"
#include "speaker/speech/speechexport.h"

#include <QAction>
#include <QToolButton>

namespace app {

// Without manual reading no export object is made and the three commands keep their state.
// Otherwise the export gets the editor, the voice combo, the slider, this window and the reading's
// traditional setting.
void Tf_speaker::buildSpeechExport() {
    if (!reading_) return;  // no speech engine: the commands stay off
    speechExport_ = std::make_unique<speech::SpeechExport>(
        services_, speech::SpeechExport::Widgets{Memo1, flatComboBox1, TrackBar2, this},
        reading_->traditional());
    // Lets the export ask whether a reading is running.
    speechExport_->readingBusy = [this] { return reading_ && reading_->active(); };
    auto* whole = findChild<QAction*>(QStringLiteral("WAV1"));
    auto* selection = findChild<QAction*>(QStringLiteral("N14"));
    auto* button = findChild<QToolButton*>(QStringLiteral("SB_outwav"));
    // Any of the three may be absent; qobject_cast of null gives null, so an absent one is
    // skipped.
    for (QObject* o : {static_cast<QObject*>(whole), static_cast<QObject*>(selection),
                       static_cast<QObject*>(button)}) {
        if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(true);
        if (auto* b = qobject_cast<QToolButton*>(o)) b->setEnabled(true);
    }
    // The export object is the connection context, so these slots stop when it is destroyed. The
    // menu command and the button both export the whole text.
    if (whole)
        connect(whole, &QAction::triggered, speechExport_.get(),
                [this] { speechExport_->exportText(); });
    if (button)
        connect(button, &QToolButton::clicked, speechExport_.get(),
                [this] { speechExport_->exportText(); });
    if (selection)
        connect(selection, &QAction::triggered, speechExport_.get(),
                [this] { speechExport_->exportSelection(); });
}

}  // namespace app
