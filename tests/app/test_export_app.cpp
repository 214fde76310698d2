// The speech export from the main window: the estimate, the save dialog's filter, the files
// written, the messages and the trace events.
#include "appfixture.h"

#include "platform/speech/speechengine.h"
#include "speaker/app/mainwindow.h"
#include "speaker/speech/speechexport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Fixture for the export tests: the main window runs on a real speech engine over an installed
// database, and Memo1 holds a fixed Chinese text so every export has something to convert.
class ExportTest : public AppTest {
protected:
    void SetUp() override {
        services.speech = &engine;  // the reading and the export need an engine
        installDatabase();
        start();
        speaker = windows->f_speaker.get();
        // Every test drives speechExport(), so a window without one stops the test in SetUp
        // instead of failing later on a null pointer.
        ASSERT_TRUE(speaker->speechExport());
        speaker->Memo1->setPlainText(QStringLiteral("各位同学，早上好。今天八点举行升旗仪式。"));
    }
    // The export runs while the event loop turns, so this spins processEvents until busy() turns
    // false or 60 s pass, then asserts that the export has finished.
    void waitForExport() {
        QElapsedTimer t;
        t.start();
        while (speaker->speechExport()->busy() && t.elapsed() < 60000)
            QCoreApplication::processEvents();
        ASSERT_FALSE(speaker->speechExport()->busy());
    }
    // The texts of the prompter's messages, in the order they were shown.
    QStringList messages() const {
        QStringList texts;
        for (const auto& m : prompter.shown()) texts << m.text;
        return texts;
    }
    void TearDown() override { windows.reset(); }  // before the engine they speak on

    platform::SpeechEngine engine;
    app::Tf_speaker* speaker = nullptr;
};

TEST_F(ExportTest, WholeTextToMp3UnderANameWithBlanksAndChinese) {
    const QString chosen = dir.filePath(QStringLiteral("报告 一.mp3"));
    prompter.queueFile(chosen);
    speaker->findChild<QToolButton*>(QStringLiteral("SB_outwav"))->click();
    waitForExport();
    const QString mp3 = dir.filePath(QStringLiteral("报告 一.mp3"));
    // The joined messages are printed on failure, so a wrong count shows what was actually said.
    ASSERT_EQ(messages().size(), 2) << messages().join('|').toStdString();
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("转换可能要花")));
    // The second message holds the full path of the mp3, exactly as chosen, blank and Chinese
    // characters included.
    EXPECT_EQ(messages()[1], QStringLiteral("文本已成功转换为声音文件,并存放在") + mp3);
    EXPECT_GT(QFileInfo(mp3).size(), 1000);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("报告 一.wav"))));
    EXPECT_FALSE(QFileInfo::exists(mp3 + QStringLiteral(".mp3")));
    const auto exports = trace.events(QStringLiteral("export"));
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0]["file"].toString(), mp3);
    EXPECT_EQ(exports[0]["format"].toString(), QStringLiteral("mp3"));
    // The size in the trace must equal the size of the file on disk.
    EXPECT_EQ(exports[0]["bytes"].toInteger(), QFileInfo(mp3).size());
    EXPECT_GT(exports[0]["seconds"].toDouble(), 2.0);
    const auto encoder = trace.events(QStringLiteral("encoder"));
    ASSERT_EQ(encoder.size(), 1u);
    // One encoder run, and it must report status 0.
    EXPECT_EQ(encoder[0]["status"].toInt(), 0);
}

// Selects the first five characters and exports them to wav through N14, then triggers WAV1 with
// nothing queued.
TEST_F(ExportTest, SelectionToWavAndACancelledDialog) {
    QTextCursor c = speaker->Memo1->textCursor();
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    speaker->Memo1->setTextCursor(c);
    prompter.queueFile(dir.filePath(QStringLiteral("sel.wav")));
    speaker->findChild<QAction*>(QStringLiteral("N14"))->trigger();
    waitForExport();
    const auto exports = trace.events(QStringLiteral("export"));
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0]["file"].toString(), dir.filePath(QStringLiteral("sel.wav")));
    // A wav export reports its sample format instead of "mp3", and it writes no mp3 next to the
    // file.
    EXPECT_EQ(exports[0]["format"].toString(), QStringLiteral("32000 Hz 8 bit mono"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("sel.mp3"))));

    // The dialog cancelled: nothing is written.
    speaker->findChild<QAction*>(QStringLiteral("WAV1"))->trigger();
    // The first file was taken by the N14 export, so this dialog finds nothing queued and counts
    // as cancelled. No export starts, and the count of export events stays at one.
    EXPECT_FALSE(speaker->speechExport()->busy());
    EXPECT_EQ(trace.events(QStringLiteral("export")).size(), 1u);
}

// For each language code, picks the first engine voice whose language starts with it. The test
// relies on flatComboBox1 listing the voices in the engine's order, so the same index selects that
// voice.
TEST_F(ExportTest, TheCantoneseVoiceIsKnownByItsLanguage) {
    struct Case {
        const char* language;
        bool cantonese;
    };
    int exported = 0;
    for (const Case c : {Case{"yue", true}, Case{"cmn", false}}) {
        SCOPED_TRACE(c.language);
        int index = -1;
        const auto& voices = engine.voices();
        for (std::size_t i = 0; i < voices.size() && index < 0; ++i)
            if (voices[i].language.startsWith(QLatin1String(c.language))) index = int(i);
        // GTEST_SKIP ends the whole test, so a missing "yue" voice also skips the "cmn" case.
        if (index < 0) GTEST_SKIP() << "no voice of the language " << c.language;
        speaker->flatComboBox1->setCurrentIndex(index);
        prompter.queueFile(dir.filePath(QStringLiteral("%1.wav").arg(c.language)));
        speaker->findChild<QAction*>(QStringLiteral("WAV1"))->trigger();
        waitForExport();
        const auto exports = trace.events(QStringLiteral("export"));
        // The trace keeps its events across the loop, so the count is compared with the running
        // total: 1 after "yue" and 2 after "cmn".
        ASSERT_EQ(exports.size(), std::size_t(++exported));
        EXPECT_EQ(exports.back()["result"].toString(), QStringLiteral("ok"));
        EXPECT_EQ(exports.back()["cantonese"].toBool(), c.cantonese);
    }
}

}  // namespace
