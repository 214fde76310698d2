// Files that are not what their names say: pipes, folders and broken files in the music list
// and in played folders never block the program, are reported as unplayable with their path,
// and a track that failed is not tried again every second.
#include "bellsfixture.h"

#include "tests/support/fifo.h"

#include <QDir>
#include <QFile>

namespace bellstest {
namespace {

using bells::MusicLibrary;

class BadFiles : public BellsTest {
protected:
    void run(int seconds) { advance(1000LL * seconds); }
    std::vector<QJsonObject> fails() const { return trace.events("channel.fail"); }
};

TEST_F(BadFiles, PipesInTheMusicListFailAtOnceAndTheListGoesOn) {
    testsupport::FifoWatchdog fifo(path("b pipe.mp3"));
    ASSERT_TRUE(fifo.made());
    const QString link = path("a link.mp3");
    ASSERT_TRUE(QFile::link(fifo.path(), link));
    fillMusicList({fifo.path(), link, wav("c.wav", 2)});
    library->sequentialPlay(MusicLibrary::MusicList);
    run(4);
    EXPECT_FALSE(fifo.fired()) << "an open blocked on the pipe";
    ASSERT_FALSE(played().isEmpty());
    EXPECT_EQ(played().front(), "c.wav");
    const auto f = fails();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].value("file").toString(), link);
    EXPECT_EQ(f[1].value("file").toString(), fifo.path());
    for (const auto& e : f) EXPECT_EQ(e.value("reason").toString(), "unplayable");
}

TEST_F(BadFiles, PipesInAPlayedFolderNeverBlock) {
    QDir(dir.path()).mkpath("timed");
    testsupport::FifoWatchdog fifo(path("timed/a pipe.mp3"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(fifo.path(), path("timed/b link.wav")));
    wav("timed/c.wav", 2);
    channel->manualplay = false;
    library->startFolderSequential(path("timed"), "09:00:00", 80);
    // The folder's file list leaves the pipe itself out, but not a link to it.
    ASSERT_EQ(library->timedFolder().count(), 2);
    run(4);
    EXPECT_FALSE(fifo.fired()) << "an open blocked on the pipe";
    ASSERT_FALSE(played().isEmpty());
    EXPECT_EQ(played().front(), "c.wav");
}

TEST_F(BadFiles, AFailedTrackIsSkippedForTheRestOfTheListPlay) {
    const QString text = writeBytes("a text.mp3", "not music at all\n");
    QDir(dir.path()).mkpath("b folder.mp3");
    const QString folder = path("b folder.mp3");
    fillMusicList({text, folder, wav("c.wav", 2)});
    library->sequentialPlay(MusicLibrary::MusicList);  // loops for ever, as manual play does
    run(90);
    const auto f = fails();
    ASSERT_EQ(f.size(), 2u) << "each broken track fails once, not every second";
    EXPECT_GE(played().count("c.wav"), 20);
    // A folder in a track's place is there, but not playable: said so, not "missing".
    EXPECT_EQ(f[1].value("file").toString(), folder);
    EXPECT_EQ(f[1].value("reason").toString(), "unplayable");
    EXPECT_EQ(bells::PlaybackChannel::failureText(folder),
              QStringLiteral("不能播放:") + folder + QStringLiteral(" (不是普通文件)"));
    EXPECT_EQ(bells::PlaybackChannel::failureText(text), QStringLiteral("不能播放:") + text);

    // A list of nothing but broken tracks ends instead of trying them again.
    channel->mp3_stopClick();
    store.removeAll();
    fillMusicList({text, folder});
    trace.clear();
    library->sequentialPlay(MusicLibrary::MusicList);
    run(90);
    EXPECT_EQ(fails().size(), 2u);
    EXPECT_FALSE(library->seqplay);
    EXPECT_TRUE(statusPanels[3].startsWith(QStringLiteral("不能播放:") + folder));
}

}  // namespace
}  // namespace bellstest
