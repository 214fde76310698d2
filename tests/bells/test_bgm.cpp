// Background music under reading: play, the fader under a reading, the volume boxes, the order
// of the tracks, the channel taken over, an empty folder, an unplayable track and stop.
#include "bellsfixture.h"

#include "platform/clock/clock.h"
#include "speaker/bells/backgroundmusic.h"
#include "speaker/core/preferences.h"
#include "speaker/speech/readingstate.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

#include <atomic>
#include <cmath>

namespace bellstest {
namespace {

// Fixture for the background music: each test puts MP3 tracks under a "bgm" subfolder and calls
// start() to build the player over the fixture's channel and library. It then reads back what
// happened from the trace events "bgm.play" and "bgm.volume" and from the channel's stream volume.
class BgmTest : public BellsTest {
protected:
    // The subfolder must exist before any test writes tracks into it or start() points the player
    // at it.
    BgmTest() { QDir(dir.path()).mkpath(QStringLiteral("bgm")); }
    // Releases the player at the start of teardown, while the channel, library and busy flag it
    // was given still exist.
    ~BgmTest() override { music.reset(); }

    // Tracks of the background folder, `seconds` long each.
    void tracks(const QStringList& names, double seconds = 5.0) {
        // Each name becomes an MP3 of the given length inside the background folder, so the list
        // order follows the names.
        for (const QString& n : names) mp3(QStringLiteral("bgm/") + n, seconds);
    }
    void start() {
        // Call this after tracks() when a test needs the files listed, because setFolder at its
        // end reads the folder; files added later appear only after refresh().
        music = std::make_unique<bells::BackgroundMusic>(
            services, *channel, *library,
            [this](int panel, const QString& text) {
                // The status hook stores each panel's text by its index, so tests can check panels
                // 0 and 3 afterwards.
                statusPanels[static_cast<std::size_t>(panel)] = text;
            },
            bells::BackgroundMusic::Boxes{});
        // The player reads the flag through this pointer, so readbusy must outlive music.
        music->setReadBusy(&readbusy);
        // As the main window wires it: a reading that starts wakes the resting fader.
        readbusy.onRaise = [this] { music->wakeFader(); };
        music->setFolder(path(QStringLiteral("bgm")));
    }
    // Background tracks started so far, by file name.
    QStringList started() const {
        QStringList out;
        // Only file names are kept, and each start is one entry, so starting the same track again
        // shows up as a repeat.
        for (const auto& e : trace.events("bgm.play"))
            out << QFileInfo(e.value("file").toString()).fileName();
        return out;
    }
    // Volume of the channel's stream in percent; -1 without one.
    int volume() const {
        if (!channel->hasStream()) return -1;
        // The engine reports a float gain, and rounding after scaling by 100 turns 0.9 into 90 so
        // it can be compared with the box values.
        return static_cast<int>(std::lround(engine->volume(channel->mp3stream) * 100));
    }
    // Targets the fader reached, one per "bgm.volume" event; the tests show one event when a move
    // ends, not one on every tick.
    QList<int> fadedTo() const {
        QList<int> out;
        for (const auto& e : trace.events("bgm.volume")) out << e.value("volume").toInt();
        return out;
    }

    // Tests start and end a reading by assigning true or false here; raising it runs the onRaise
    // hook set in start().
    speech::BusyFlag readbusy{false};
    std::unique_ptr<bells::BackgroundMusic> music;
};

// Target pair for the rise test: the music volume, and the lower reading volume that the track
// starts at.
struct Rise {
    int music;
    int reading;
};

class BgmRiseTest : public BgmTest, public ::testing::WithParamInterface<Rise> {};

TEST_P(BgmRiseTest, StartsAtTheReadingVolumeAndRisesOnePointPerTick) {
    const Rise r = GetParam();
    tracks({"a.mp3"});
    start();
    music->setVolumes(r.music, r.reading);
    music->bj_playClick();
    ASSERT_EQ(started(), QStringList{"a.mp3"});
    EXPECT_EQ(volume(), r.reading);
    EXPECT_TRUE(music->bj_timer1->isActive());
    // For Rise{90,10} ticks is 80: after 20 * 79 = 1580 ms the volume is 89 with nothing recorded,
    // and the 80th tick reaches 90 and records it once. For Rise{50,50} ticks is 0, so the block
    // is skipped, and one tick leaves 50 with no event.
    const int ticks = r.music - r.reading;
    if (ticks > 0) {
        advance(20 * (ticks - 1));
        EXPECT_EQ(volume(), r.music - 1);
        EXPECT_TRUE(fadedTo().isEmpty());
    }
    advance(20);
    EXPECT_EQ(volume(), r.music);
    EXPECT_EQ(fadedTo(), ticks > 0 ? QList<int>{r.music} : QList<int>{});
    // A further 200 ms checks that the volume holds and that bjvolume ends at the music volume.
    advance(200);
    EXPECT_EQ(volume(), r.music);
    EXPECT_EQ(music->bjvolume, r.music);
}

INSTANTIATE_TEST_SUITE_P(Volumes, BgmRiseTest,
                         ::testing::Values(Rise{90, 10}, Rise{100, 0}, Rise{40, 39}, Rise{50, 50}));

TEST_F(BgmTest, ReadingDucksWithinAFewTicksAndTheMusicRisesAfter) {
    tracks({"a.mp3"});
    start();
    music->bj_playClick();
    // With the default pair of 90 and 10, 1600 ms is 80 one-point ticks from the starting reading
    // volume of 10 up to 90.
    advance(1600);
    ASSERT_EQ(volume(), 90);

    readbusy = true;
    advance(20);
    EXPECT_EQ(volume(), 80);  // ten points per tick
    // Seven more ten-point ticks take 80 down to 10.
    advance(140);
    EXPECT_EQ(volume(), 10);
    advance(400);
    EXPECT_EQ(volume(), 10);  // held while the reading lasts

    readbusy = false;
    advance(20);
    EXPECT_EQ(volume(), 11);  // one point per tick
    // This plus the first tick makes 80 ticks, from 10 back to 90; the three recorded targets are
    // one for each finished move.
    advance(1580);
    EXPECT_EQ(volume(), 90);
    EXPECT_EQ(fadedTo(), (QList<int>{90, 10, 90}));
}

// The fader ticks only while it has something to move, and whatever it reads wakes it.
TEST_F(BgmTest, TheFaderRestsWhileNothingMovesAndWakesForWhatItReads) {
    tracks({"a.mp3"});
    start();
    // Two ticks with nothing on the channel leave the fader resting.
    advance(40);
    EXPECT_TRUE(music->bj_timer2->resting()) << "no stream";
    music->bj_playClick();  // starts at the reading volume
    EXPECT_FALSE(music->bj_timer2->resting()) << "a rise to do";
    advance(1600);
    ASSERT_EQ(volume(), 90);
    EXPECT_TRUE(music->bj_timer2->resting()) << "risen";

    // No reading is on, so 95 is applied straight away and the fader has no move left to make.
    music->bj_v->setValue(95);  // applied at once while nothing is read
    advance(5 * 20);
    EXPECT_EQ(volume(), 95);
    EXPECT_TRUE(music->bj_timer2->resting());

    readbusy = true;
    // Raising the flag wakes the fader at once through the onRaise hook, without waiting for a
    // tick.
    EXPECT_FALSE(music->bj_timer2->resting()) << "a reading holds the music down";
    advance(200);
    EXPECT_EQ(volume(), 10);
    EXPECT_FALSE(music->bj_timer2->resting());

    // Stopping drops the stream while the reading is still on.
    music->bj_stopClick();
    advance(40);
    EXPECT_TRUE(music->bj_timer2->resting()) << "reading, no stream";
    // The bell is a new stream, and within one tick it is held at the reading volume of 10.
    channel->bassplay(wav(QStringLiteral("bell.wav"), 5.0), 100);  // a new stream wakes it
    advance(20);
    EXPECT_EQ(volume(), 10);

    readbusy = false;
    // 85 one-point ticks take 10 up to the 95 set earlier.
    advance(85 * 20);
    EXPECT_EQ(volume(), 95);
    EXPECT_TRUE(music->bj_timer2->resting());
}

TEST_F(BgmTest, PlayDuringAReadingStaysAtTheReadingVolume) {
    tracks({"a.mp3"});
    start();
    readbusy = true;
    // The reading box is set to 30 while the reading is on, so play starts at 30 and is still
    // there a second later.
    music->bj_v1->setValue(30);  // the plan's music volume, set before it starts the music
    music->bj_playClick();
    advance(1000);
    EXPECT_EQ(volume(), 30);
    readbusy = false;
    // 60 ticks of 20 ms rise from 30 to the default 90.
    advance(60 * 20);
    EXPECT_EQ(volume(), 90);
}

TEST_F(BgmTest, TheFaderDucksWhateverTheChannelHolds) {
    start();
    // No background track is played: a bell put straight on the channel is ducked the same way,
    // and 200 ms is enough to reach 10.
    channel->bassplay(wav(QStringLiteral("bell.wav"), 5.0), 100);
    ASSERT_TRUE(channel->hasStream());
    readbusy = true;
    advance(200);
    EXPECT_EQ(volume(), 10);
}

// One case for the two linked boxes: an action on the player and the box values expected after it.
struct BoxCase {
    const char* name;
    std::function<void(bells::BackgroundMusic&)> act;
    int music;
    int reading;
};

class BgmBoxTest : public BgmTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BgmBoxTest, EachBoxPushesTheOther) {
    start();
    GetParam().act(*music);
    EXPECT_EQ(music->bj_v->value(), GetParam().music);
    EXPECT_EQ(music->bj_v1->value(), GetParam().reading);
    // Whatever the action, the music box never ends below the reading box.
    EXPECT_GE(music->bj_v->value(), music->bj_v1->value());
}

// Starting from the defaults of 90 and 10, a music value of 5 is lifted to the reading value 10,
// and a reading value of 95 is lowered to the music value 90; setVolumes keeps any pair that
// already obeys the rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, BgmBoxTest,
    ::testing::Values(
        BoxCase{"MusicBelowReadingIsRaised", [](auto& m) { m.bj_v->setValue(5); }, 10, 10},
        BoxCase{"ReadingAboveMusicIsLowered", [](auto& m) { m.bj_v1->setValue(95); }, 90, 90},
        BoxCase{"BothMoveWithinTheRule",
                [](auto& m) {
                    m.bj_v->setValue(70);
                    m.bj_v1->setValue(20);
                },
                70, 20},
        BoxCase{"StoredPairBelowTheDefaultsIsKept", [](auto& m) { m.setVolumes(5, 3); }, 5, 3},
        BoxCase{"StoredPairAboveTheDefaultsIsKept", [](auto& m) { m.setVolumes(100, 95); }, 100,
                95}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BgmTest, ABoxChangeAppliesAtOnceToTheMatchingState) {
    tracks({"a.mp3"});
    start();
    music->bj_playClick();
    advance(1600);
    music->bj_v->setValue(50);  // nothing read: the music volume applies now
    EXPECT_EQ(volume(), 50);
    music->bj_v1->setValue(20);  // only applies while reading
    EXPECT_EQ(volume(), 50);
    readbusy = true;
    // 100 ms of ten-point ticks takes 50 down to 20.
    advance(100);
    EXPECT_EQ(volume(), 20);
    music->bj_v1->setValue(30);
    EXPECT_EQ(volume(), 30);
    music->bj_v->setValue(60);  // reading: kept for later
    EXPECT_EQ(volume(), 30);
}

TEST_F(BgmTest, SequentialOrderFollowsTheLastTrackWithTheFirst) {
    // Three two-second tracks; selecting row 1 makes play start at b.mp3.
    tracks({"a.mp3", "b.mp3", "c.mp3"}, 2.0);
    start();
    ASSERT_EQ(music->files(), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
    music->BJListBox1->setCurrentRow(1);
    music->bj_playClick();
    advance(5500);  // each track ends at its second whole second
    EXPECT_EQ(started(), (QStringList{"b.mp3", "c.mp3", "a.mp3"}));
    // After the wrap, the list selection follows the playing track to row 0.
    EXPECT_EQ(music->BJListBox1->currentRow(), 0);

    music->bj_prevClick();  // at the first track: plays it again
    music->BJListBox1->setCurrentRow(2);
    music->bj_playClick();
    music->bj_nextClick();  // after the last: the first
    music->bj_nextClick();
    music->bj_prevClick();
    // mid(3) skips the first three starts; the five commands by hand give a, c, a, b, a.
    EXPECT_EQ(started().mid(3), (QStringList{"a.mp3", "c.mp3", "a.mp3", "b.mp3", "a.mp3"}));
}

TEST_F(BgmTest, RandomOrderTakesTheTracksTheSourcePicks) {
    tracks({"a.mp3", "b.mp3"}, 2.0);
    start();
    // Index 1 of ComBox1 selects random order, and the random service is replaced so the picks are
    // known.
    music->ComBox1->setCurrentIndex(1);
    QList<int> counts;
    QList<int> picks{1, 1, 0};
    services.random = [&](int count) {
        counts << count;
        // Once the queued picks run out, every later call returns 0.
        return picks.isEmpty() ? 0 : picks.takeFirst();
    };
    music->bj_playClick();  // nothing selected: a random track
    // Starts at 0, 2 and 4 seconds fall inside 4500 ms, giving three picks, each asked over the
    // two tracks.
    advance(4500);
    EXPECT_EQ(started(), (QStringList{"b.mp3", "b.mp3", "a.mp3"}));
    EXPECT_EQ(counts, (QList<int>{2, 2, 2}));
}

// A way to put something else on the channel while the background music plays.
struct Takeover {
    const char* name;
    std::function<void(BgmTest&)> act;
};

class BgmTakeoverTest : public BgmTest, public ::testing::WithParamInterface<Takeover> {
public:
    void playBell() { channel->bassplay(wav(QStringLiteral("bell.wav"), 1.0), 100); }
    void playList() {
        // Points the library at the same background folder and starts sequential list play from
        // it, which opens a new stream on the channel.
        library->setFolders(path(QStringLiteral("bgm")), path(QStringLiteral("bgm")));
        library->sequentialPlay(bells::MusicLibrary::DefaultFolder);
    }
};

TEST_P(BgmTakeoverTest, AStartThatTakesTheChannelEndsTheAdvance) {
    tracks({"a.mp3", "b.mp3"}, 2.0);
    start();
    music->bj_playClick();
    advance(500);
    GetParam().act(*this);
    advance(1000);
    // Once another start has taken the channel, the advance timer stops within the second and no
    // further background track starts, even after a.mp3's two seconds have passed.
    EXPECT_FALSE(music->bj_timer1->isActive());
    advance(5000);
    EXPECT_EQ(started(), QStringList{"a.mp3"});
}

INSTANTIATE_TEST_SUITE_P(
    Starts, BgmTakeoverTest,
    ::testing::Values(
        Takeover{"Bell", [](BgmTest& t) { static_cast<BgmTakeoverTest&>(t).playBell(); }},
        Takeover{"ListPlay", [](BgmTest& t) { static_cast<BgmTakeoverTest&>(t).playList(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BgmTest, AnEmptyFolderPlaysNothingAndStopsTheAdvance) {
    wav(QStringLiteral("bgm/not-background.wav"), 1.0);  // only MP3 files are tracks
    // Panel 0 starts with an old text, to show that start() clears it when the folder has no
    // tracks.
    statusPanels[0] = QStringLiteral("old");
    start();
    EXPECT_TRUE(music->files().isEmpty());
    EXPECT_EQ(music->BJListBox1->count(), 0);
    EXPECT_EQ(statusPanels[0], QString());
    // The advance timer is started by hand so the test can see the commands stop it.
    music->bj_timer1->start();
    music->bj_playClick();
    music->bj_nextClick();
    music->bj_prevClick();
    EXPECT_FALSE(music->bj_timer1->isActive());
    EXPECT_FALSE(channel->hasStream());
    EXPECT_TRUE(started().isEmpty());
}

TEST_F(BgmTest, AnUnplayableTrackIsSkippedWithoutAMessage) {
    // 4000 bytes of 'x' under an .mp3 name; the name sorts before b-good.mp3, so it is row 0.
    writeBytes(QStringLiteral("bgm/a-broken.mp3"), QByteArray(4000, 'x'));
    tracks({"b-good.mp3"}, 2.0);
    start();
    music->BJListBox1->setCurrentRow(0);
    music->bj_playClick();  // by hand, while nothing played: nothing happens
    EXPECT_FALSE(channel->hasStream());
    // Panel 3 still names the selected track although it did not open, and no "bgm.play" event is
    // recorded.
    EXPECT_EQ(statusPanels[3], QStringLiteral("背景音乐：a-broken.mp3"));
    EXPECT_FALSE(music->bj_timer1->isActive());
    EXPECT_TRUE(started().isEmpty());

    music->BJListBox1->setCurrentRow(1);
    music->bj_playClick();
    // Two seconds for the good track, plus three more for the advance to try the broken one and
    // come round again.
    advance(2000 + 3000);
    // The good track ended, the broken one failed, the advance moved on to the good one.
    EXPECT_EQ(started(), (QStringList{"b-good.mp3", "b-good.mp3"}));
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(BgmTest, StopReleasesTheStreamAndTheAdvanceOnlyShowsProgress) {
    // Three-second tracks, so after one second the progress reads position 1 of length 3.
    tracks({"a.mp3", "b.mp3"}, 3.0);
    start();
    music->bj_playClick();
    advance(1000);
    EXPECT_EQ(music->RzLEDDisplay1->text(), QStringLiteral(" 01 / 03 "));
    music->bj_stopClick();
    EXPECT_FALSE(channel->hasStream());
    EXPECT_EQ(events("bgm.stop"), 1);
    advance(5000);
    // The advance keeps running after stop, but it only updates the progress, now at 0, and starts
    // no new track.
    EXPECT_TRUE(music->bj_timer1->isActive());
    EXPECT_EQ(music->RzLEDDisplay1->text(), QStringLiteral(" 00 / 03 "));
    EXPECT_EQ(started(), QStringList{"a.mp3"});
    music->bj_stopClick();  // nothing to stop
    EXPECT_EQ(events("bgm.stop"), 1);
}

TEST_F(BgmTest, TheFolderFallsBackToTheProgramFolderAndTheChooserStoresIt) {
    tracks({"a.mp3"});
    start();
    // A folder that does not exist falls back to the program folder.
    music->setFolder(path(QStringLiteral("missing")));
    EXPECT_EQ(music->folder(), services.programDir);
    // The queued folder is what the chooser returns when bj_okClick asks.
    prompter.queueFolder(path(QStringLiteral("bgm")));
    music->bj_okClick();
    EXPECT_EQ(music->files(), QStringList{"a.mp3"});
    // The chosen folder is written to the settings file under the Mp3bj key.
    EXPECT_EQ(core::Preferences(services.iniPath()).readString(core::pref::Mp3bj),
              path(QStringLiteral("bgm")));

    mp3(QStringLiteral("bgm/b.mp3"), 1.0);
    // A file added later is not listed until refresh() reads the folder again.
    EXPECT_EQ(music->BJListBox1->count(), 1);
    music->refresh();
    EXPECT_EQ(music->BJListBox1->count(), 2);
}

}  // namespace
}  // namespace bellstest
