// The voice notice: opened at start-up unless switched off, the installed languages, the
// samples played on a stream of their own, and the switch.
#include "appfixture.h"

#include "platform/audio/audioengine.h"
#include "platform/speech/speechengine.h"
#include "speaker/app/mainwindow.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/speech/fttsinstall.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class VoiceNoticeTest : public AppTest {
protected:
    void SetUp() override {
        audio = platform::makeNullAudioEngine(clock);
        services.audio = audio.get();
        services.speech = &engine;
        installDatabase();
    }
    void TearDown() override { windows.reset(); }
    std::vector<speech::TFttsinstall*> notices() const {
        std::vector<speech::TFttsinstall*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* n = qobject_cast<speech::TFttsinstall*>(w); n && n->isVisible())
                found.push_back(n);
        return found;
    }
    std::unique_ptr<platform::AudioEngine> audio;
    platform::SpeechEngine engine;
};

TEST_F(VoiceNoticeTest, ShownAtStartPlaysSamplesAndCanBeSwitchedOff) {
    start();
    ASSERT_EQ(notices().size(), 1u);
    speech::TFttsinstall* notice = notices()[0];
    EXPECT_EQ(notice->installed[0]->text(), QStringLiteral("是"));  // Mandarin
    // 停止 stands in place from the start, usable only while a sample plays.
    EXPECT_TRUE(notice->BitBtn5->isVisibleTo(notice));
    EXPECT_FALSE(notice->BitBtn5->isEnabled());
    const QSize before = notice->sizeHint();

    QFile::remove(speech::voiceSampleFile(0));
    notice->listen[0]->click();
    notice->listen[0]->click();  // again: from the start, the first one stopped
    EXPECT_TRUE(QFile::exists(speech::voiceSampleFile(0)));  // written again when missing
    EXPECT_TRUE(notice->BitBtn5->isEnabled());
    EXPECT_EQ(notice->sizeHint(), before);  // the explanation keeps its room
    clock.advance(500);

    notice->CheckBox1->setChecked(true);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(notice, &esc);  // Esc too saves the choice
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(core::Preferences(services.iniPath()).readBool(core::pref::Tts_information));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(notices().empty());
    // The Help menu still opens it.
    windows->f_speaker->findChild<QAction*>(QStringLiteral("N65"))->trigger();
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_TRUE(notices()[0]->CheckBox1->isChecked());
}

TEST_F(VoiceNoticeTest, SwitchedOffItStaysClosedAtStart) {
    writeIni(QStringLiteral("[System]\nTts_information=1\n"));
    start();
    EXPECT_TRUE(notices().empty());
}

TEST_F(VoiceNoticeTest, TheWholeTextFitsOrScrollsOnASmallScreen) {
    start();
    ASSERT_EQ(notices().size(), 1u);
    speech::TFttsinstall* notice = notices()[0];
    QApplication::processEvents();
    // Within the work area of a 1024x768 screen, and of the screen it is on.
    const QSize room = notice->screen()->availableGeometry().size();
    EXPECT_LE(notice->width(), std::min(1024, room.width()));
    EXPECT_LE(notice->height(), std::min(740, room.height()));
    // The text has its whole height: what the window cannot show, its box scrolls to.
    auto* text = notice->findChild<QLabel*>(QStringLiteral("Label1"));
    auto* box = notice->findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
    ASSERT_TRUE(text && box);
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    EXPECT_EQ(box->viewport()->height() + box->verticalScrollBar()->maximum(), text->height());
    // Where there is room (as at 1024x768), nothing needs scrolling.
    if (room.height() >= 740) {
        EXPECT_EQ(box->verticalScrollBar()->maximum(), 0);
    }
}

}  // namespace
