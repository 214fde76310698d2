// The recorder window: created once at start-up, opened by the toolbar's "输出带音乐背景的MP3文件"
// button; its two combined buttons perform the main window's reading from the start and its
// background-music play, as if they were clicked.
#include "speaker/app/mainwindow.h"

#include "speaker/app/windows.h"
#include "speaker/bells/backgroundmusic.h"
#include "speaker/recorder/frecunit1.h"

#include <QScreen>
#include <QToolButton>

namespace app {

void Tf_speaker::buildRecorder(Windows& w) {
    recorder::TFrecunit1::Hooks hooks;
    hooks.readFromStart = [this] {
        if (auto* b = findChild<QToolButton*>(QStringLiteral("sb_jexu"))) b->click();
    };
    hooks.playMusic = [this] {
        if (backgroundMusic_) backgroundMusic_->bj_playClick();
    };
    auto window = std::make_unique<recorder::TFrecunit1>(services_, std::move(hooks));
    recorder::TFrecunit1* shown = window.get();
    w.Frecunit1 = std::move(window);
    if (auto* b = findChild<QToolButton*>(QStringLiteral("SB_music"))) {
        b->setEnabled(true);
        connect(b, &QToolButton::clicked, shown, [shown] {
            if (!shown->isVisible() && shown->screen())
                shown->move(shown->screen()->availableGeometry().center() - shown->rect().center());
            shown->show();
            shown->raise();
            shown->activateWindow();
        });
    }
}

}  // namespace app
