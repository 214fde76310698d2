// The main window's voice notice: at the first showing unless switched off, and from the Help
// menu. Each opening makes a new window that does not block the main window.
#include "speaker/app/mainwindow.h"

#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/core/services.h"
#include "speaker/speech/fttsinstall.h"

#include <QAction>

namespace app {

void Tf_speaker::buildVoiceNotice() {
    if (auto* a = findChild<QAction*>(QStringLiteral("N65"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, &Tf_speaker::showVoiceNotice);
    }
}

void Tf_speaker::showVoiceNotice() {
    auto* notice = new speech::TFttsinstall(services_, this);
    notice->setWindowFlag(Qt::Window);
    notice->show();
}

void Tf_speaker::voiceNoticeAtStart() {
    if (!services_.preferences().readBool(core::pref::Tts_information)) showVoiceNotice();
}

}  // namespace app
