// The unplayable-file check: the verdict, the list of failed files and its effect on the
// shared channel.
#include "speaker/check/fcheckunplay.h"

#include "tests/bells/bellsfixture.h"
#include "tests/support/fifo.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The fixture builds on BellsTest's channel, engine, prompter and file helpers. folder makes a
// subfolder in the test folder and returns its path, and the window probes files through the
// shared channel and asks through the prompter.
class CheckUnplayable : public bellstest::BellsTest {
protected:
    QString folder(const QString& name) {
        QDir(dir.path()).mkpath(name);
        return path(name);
    }
    check::TFcheckunplay window{*channel, prompter};
};

// Besides names and texts, the folder starts as the current directory, and FormShow clears Label1
// to 39 spaces.
TEST_F(CheckUnplayable, WindowNamesAndTexts) {
    EXPECT_EQ(window.objectName(), "Fcheckunplay");
    EXPECT_EQ(window.windowTitle(), "检查不能播放的音乐文件，以免播放时出错");
    EXPECT_EQ(window.Panel1->text(), "如果发现目录里有不能播放的文件请删除，以免播放时出错");
    EXPECT_EQ(window.Button8->text(), "选择音乐目录     ");
    EXPECT_EQ(window.Button9->text(), "开始检查(*.WAV;*.MP3)   ");
    EXPECT_TRUE(window.Edit1->isReadOnly());
    EXPECT_TRUE(window.Memo1->isReadOnly());
    EXPECT_EQ(window.folder(), QDir::currentPath());
    window.FormShow();
    EXPECT_EQ(window.Label1->text(), QString(39, ' '));
}

// Button8Click takes the folder from the queued chooser answer and lists both files. Button9Click
// then writes only the text file with an .mp3 name into Memo1.
TEST_F(CheckUnplayable, OneGoodMp3AndOneTextFileNamedXmp3) {
    const QString f = folder("music");
    mp3("music/good.mp3", 2);
    const QString bad = writeBytes("music/x.mp3", "this is a text file, not music\n");
    prompter.queueFolder(f);
    window.Button8Click();
    EXPECT_EQ(window.Edit1->text(), f);
    ASSERT_EQ(window.DefaultListBox1->count(), 2);
    window.Button9Click();
    EXPECT_EQ(window.Memo1->toPlainText(), bad);
    EXPECT_EQ(window.Label1->text(), "以下文件不能播放，请删除!");
}

// A folder holding only a .txt file gives an empty Memo1, and Label1 names the folder.
TEST_F(CheckUnplayable, AFolderWithoutMusicSaysSo) {
    const QString f = folder("empty");
    writeBytes("empty/readme.txt", "not checked");
    prompter.queueFolder(f);
    window.Button8Click();
    window.Button9Click();
    EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(window.Label1->text(), "所选目录中没有 WAV 或 MP3 文件: " + f);
}

// A folder name with spaces, Chinese characters and quotes works, and an upper-case .WAV counts.
// setFolder avoids the chooser.
TEST_F(CheckUnplayable, AFolderWhoseFilesAllOpen) {
    const QString f = folder("良好 的 'files'");
    wav("良好 的 'files'/a.WAV", 1);
    mp3("良好 的 'files'/b.mp3", 1);
    writeBytes("良好 的 'files'/readme.txt", "not checked");
    window.setFolder(f);
    window.Button9Click();
    EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(window.Label1->text(), "没有发现不能播放的音乐!");
}

// An empty file, random bytes named .MP3 and a bare WAV header all fail. They are listed one per
// line in file-name order, a, c, d, and the good b is left out.
TEST_F(CheckUnplayable, BadFilesOfEveryKindAreListedInOrder) {
    const QString f = folder("bad");
    const QString zero = writeBytes("bad/a zero.wav", {});
    wav("bad/b good.wav", 1);
    const QString random = writeBytes("bad/c random.MP3", QByteArray(4096, '\x5a'));
    const QString head = writeBytes("bad/d head.wav", "RIFF\x24\0\0\0WAVE");
    window.setFolder(f);
    window.Button9Click();
    EXPECT_EQ(window.Memo1->toPlainText(), QStringList({zero, random, head}).join('\n'));
    EXPECT_EQ(window.Label1->text(), "以下文件不能播放，请删除!");
}

// Running the check stops the playing stream, and this shows up as exactly one channel.stop event.
TEST_F(CheckUnplayable, RunningTheCheckStopsWhatPlays) {
    channel->bassplay(wav("playing.wav", 5), 100);
    const auto playing = channel->mp3stream;
    const QString f = folder("one");
    wav("one/a.wav", 1);
    window.setFolder(f);
    window.Button9Click();
    EXPECT_EQ(engine->state(playing), platform::AudioEngine::State::Stopped);
    EXPECT_EQ(events("channel.stop"), 1);
    // The channel keeps the last probe's stream, not playing.
    ASSERT_TRUE(channel->hasStream());
    EXPECT_NE(engine->state(channel->mp3stream), platform::AudioEngine::State::Playing);
}

// A FIFO named .mp3 and a symlink to it sit beside a good file. The watchdog fires if a probe
// blocks on the pipe.
TEST_F(CheckUnplayable, APipeAmongTheFilesIsListedWithoutBlocking) {
    const QString f = folder("pipes");
    testsupport::FifoWatchdog fifo(path("pipes/a pipe.mp3"));
    ASSERT_TRUE(fifo.made());
    const QString link = path("pipes/b link.wav");
    ASSERT_TRUE(QFile::link(fifo.path(), link));
    wav("pipes/c good.wav", 1);
    window.setFolder(f);
    window.Button9Click();
    EXPECT_FALSE(fifo.fired()) << "a probe blocked on the pipe";
    // What the folder list shows of them is listed as unplayable, the good file is not.
    QStringList expected;
    // expected holds only the pipe paths that the folder list actually shows, so the test holds
    // whether the list includes the FIFO, the link or both; the check after the loop makes sure it
    // includes at least one.
    for (const QString& p : {fifo.path(), link})
        for (int i = 0; i < window.DefaultListBox1->count(); ++i)
            if (f + '/' + window.DefaultListBox1->item(i)->text() == p) expected << p;
    EXPECT_FALSE(expected.isEmpty()) << "the folder list shows no pipe: nothing was tested";
    EXPECT_EQ(window.Memo1->toPlainText(), expected.join('\n'));
}

// A folder set before FormShow does not count as chosen: the check only asks for a folder.
TEST_F(CheckUnplayable, WithoutAChosenFolderTheCheckAsksForOne) {
    window.setFolder(folder("empty"));
    window.FormShow();
    window.Button9Click();
    EXPECT_EQ(window.Label1->text(), "请先点“选择音乐目录”选择要检查的目录");
    prompter.queueFolder(QString());  // a cancelled chooser keeps the folder
    window.Button8Click();
    EXPECT_EQ(window.folder(), path("empty"));
}

}  // namespace
