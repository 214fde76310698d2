// The null device on the virtual clock: positions follow virtual time, the controls behave as
// the playback channel expects, and the rendered mix is what was played.
#include "fixtures.h"
#include "platform/audio/audioengine.h"
#include "platform/clock/virtualclock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using platform::AudioEngine;
using platform::AudioHandle;
using State = platform::AudioEngine::State;

namespace {

// Positions and lengths are in bytes of 16-bit interleaved frames: 2 bytes × 2 channels × 44100 =
// 176400 bytes per second.
constexpr qint64 kBytesPerSecond = 44100 * 2 * 2;  // the default tone: 44.1 kHz stereo

// Each test gets a new temporary directory holding the 2 s default tone, and a virtual clock set
// to a fixed start. Engines built on that clock see time pass only through advance(), so positions
// can be checked exactly.
class AudioNull : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        tone_ = dir_.filePath("tone.wav");
        ASSERT_TRUE(audiotest::writeTone(tone_, {}));  // 2 s, 440 Hz, amplitude 0.5
    }
    // With a path, the null engine also writes the mix it plays to that WAV file; with none, it
    // writes nothing.
    std::unique_ptr<AudioEngine> engine(const QString& wav = {}) {
        return platform::makeNullAudioEngine(clock_, wav);
    }
    AudioHandle open(AudioEngine& e, const QString& p) {
        const AudioHandle h = e.openFile(p);
        // Handles below kFirstHandle mean the open failed.
        EXPECT_GE(h, AudioEngine::kFirstHandle) << p.toStdString();
        return h;
    }

    QTemporaryDir dir_;
    QString tone_;
    platform::VirtualClock clock_{QDateTime(QDate(2024, 3, 1), QTime(8, 0))};
};

TEST_F(AudioNull, PositionFollowsVirtualTimeAtTheStreamsOwnRate) {
    struct Case {
        int rate, channels;
    };
    const Case cases[] = {{44100, 2}, {22050, 1}, {48000, 2}, {8000, 1}};
    auto e = engine();
    for (const auto& c : cases) {
        const QString p = dir_.filePath(QString("r%1c%2.wav").arg(c.rate).arg(c.channels));
        ASSERT_TRUE(audiotest::writeTone(p, {3.0, c.rate, c.channels}));
        const AudioHandle h = open(*e, p);
        // Bytes per second are 2 × rate × channels. For example, 22050 Hz mono gives 44100 bytes
        // per second, so the 3 s file is 132300 bytes long.
        const qint64 perSecond = 2LL * c.rate * c.channels;
        EXPECT_EQ(e->length(h), 3 * perSecond);
        EXPECT_EQ(e->position(h), 0);
        ASSERT_TRUE(e->play(h));
        clock_.advance(1500);
        // Resampled streams run one or two frames ahead of what was heard.
        EXPECT_NEAR(double(e->position(h)), 1.5 * double(perSecond), 3.0 * 2 * c.channels)
            << c.rate;
        EXPECT_NEAR(e->bytesToSeconds(h, e->position(h)), 1.5, 0.001) << c.rate;
        // Conversion truncates to whole frames. For 22050 Hz mono, 1.25 s is 27562.5 frames, so
        // 27562 frames, or 55124 bytes. Negative seconds clamp to 0.
        EXPECT_EQ(e->secondsToBytes(h, 1.25), qint64(1.25 * c.rate) * 2 * c.channels);
        EXPECT_EQ(e->secondsToBytes(h, -3.0), 0);
        e->release(h);
    }
}

TEST_F(AudioNull, PauseStopAndPlayResumeWherePlaybackHalted) {
    auto e = engine();
    const AudioHandle h = open(*e, tone_);
    EXPECT_EQ(e->state(h), State::Stopped);
    e->play(h);
    EXPECT_EQ(e->state(h), State::Playing);
    clock_.advance(300);
    e->pause(h);
    EXPECT_EQ(e->state(h), State::Paused);
    clock_.advance(500);
    // Only the 300 ms before the pause count: 0.3 s is 52920 bytes. The 500 ms spent paused add
    // nothing.
    EXPECT_EQ(e->position(h), kBytesPerSecond * 3 / 10);
    e->play(h);
    e->play(h);  // playing again without restart changes nothing
    clock_.advance(200);
    EXPECT_EQ(e->position(h), kBytesPerSecond / 2);
    e->stop(h);
    EXPECT_EQ(e->state(h), State::Stopped);
    clock_.advance(400);
    // stop keeps the position instead of rewinding, and the next play goes on from 0.5 s to 0.6 s.
    EXPECT_EQ(e->position(h), kBytesPerSecond / 2);
    e->play(h);
    clock_.advance(100);
    EXPECT_EQ(e->position(h), kBytesPerSecond * 6 / 10);
}

TEST_F(AudioNull, SetPositionReadsBackAtOnceAndPlaysOnFromThere) {
    auto e = engine();
    const AudioHandle h = open(*e, tone_);
    e->play(h);
    clock_.advance(100);
    // The new position reads back before any time passes. Playback then goes on from it: 1.5 s +
    // 0.25 s = 1.75 s.
    ASSERT_TRUE(e->setPosition(h, e->secondsToBytes(h, 1.5)));
    EXPECT_EQ(e->position(h), kBytesPerSecond * 3 / 2);
    clock_.advance(250);
    EXPECT_EQ(e->position(h), kBytesPerSecond * 7 / 4);
    // Positions past the length and negative positions are refused, and the position is left as it
    // was.
    EXPECT_FALSE(e->setPosition(h, e->length(h) + 4));
    EXPECT_FALSE(e->setPosition(h, -4));
    EXPECT_EQ(e->position(h), kBytesPerSecond * 7 / 4);
}

TEST_F(AudioNull, NaturalEndStopsAtTheLengthAndPlayStartsOver) {
    auto e = engine();
    const AudioHandle h = open(*e, tone_);
    e->play(h);
    // At 1.99 s the 2 s tone is still playing; 100 ms later it has stopped, with its position at
    // its length.
    clock_.advance(1990);
    EXPECT_EQ(e->state(h), State::Playing);
    clock_.advance(100);
    EXPECT_EQ(e->state(h), State::Stopped);
    EXPECT_EQ(e->position(h), e->length(h));
    clock_.advance(1000);
    EXPECT_EQ(e->position(h), e->length(h));  // stays at the end until replayed
    e->play(h);
    EXPECT_EQ(e->state(h), State::Playing);
    clock_.advance(100);
    // Playing after the natural end starts again from 0, so 100 ms later the position is 0.1 s.
    EXPECT_EQ(e->position(h), kBytesPerSecond / 10);
}

TEST_F(AudioNull, TruncatedMp3EndsAtItsNominalLength) {
    // The header of a cut file still promises the whole length; when the data runs out the
    // stream ends and reports that length, so "position reached length" sees the end.
    const QString wav = dir_.filePath("long.wav"), mp3 = dir_.filePath("long.mp3");
    ASSERT_TRUE(audiotest::writeTone(wav, {10.0}));
    ASSERT_TRUE(audiotest::encodeMp3(wav, mp3));
    QFile full(mp3);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    const QString cut = dir_.filePath("cut.mp3");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Keeping the first quarter of a 10 s MP3 leaves about 2.5 s of audio, so after 4 s the stream
    // must have run out.
    out.write(bytes.left(bytes.size() / 4));
    out.close();

    auto e = engine();
    const AudioHandle h = open(*e, cut);
    e->play(h);
    clock_.advance(4000);
    EXPECT_EQ(e->state(h), State::Stopped);
    EXPECT_EQ(e->position(h), e->length(h));
}

TEST_F(AudioNull, FileDeletedWhilePlayingPlaysOut) {
    const QString p = dir_.filePath("gone.wav");
    // A copy is used so that removing it leaves the fixture tone for the other tests.
    ASSERT_TRUE(QFile::copy(tone_, p));
    auto e = engine();
    const AudioHandle h = open(*e, p);
    e->play(h);
    clock_.advance(500);
    // Removing the file after 0.5 s must not cut playback short: the stream still reaches its full
    // length.
    ASSERT_TRUE(QFile::remove(p));
    clock_.advance(2000);
    EXPECT_EQ(e->state(h), State::Stopped);
    EXPECT_EQ(e->position(h), e->length(h));
}

TEST_F(AudioNull, RenderedWavHasTheToneThenSilenceForTheWholeRun) {
    const QString out = dir_.filePath("mix.wav");
    {
        auto e = engine(out);
        const AudioHandle h = open(*e, tone_);
        e->play(h);
        clock_.advance(3000);
        e->flush();
        const auto mid = audiotest::readSound(out);
        // flush makes the file readable while the engine still exists. The mix already covers all
        // 3 s of clock time, the silent last second included.
        EXPECT_EQ(mid.frames(), 3 * 44100);  // readable after flush, before the end
    }
    clock_.advance(1000);  // after the device is gone nothing more is written
    const auto mix = audiotest::readSound(out);
    ASSERT_EQ(mix.rate, 44100);
    ASSERT_EQ(mix.channels, 2);
    EXPECT_EQ(mix.frames(), 3 * 44100);
    EXPECT_NEAR(audiotest::rms(mix, 0, 2 * 44100), 0.5 / std::sqrt(2.0), 0.01);
    // Ten frames past the 2 s mark, the tone is over and the mix is exactly zero.
    EXPECT_EQ(audiotest::rms(mix, 2 * 44100 + 10, 3 * 44100), 0.0);
}

TEST_F(AudioNull, VolumeIsAppliedInTheMix) {
    const QString out = dir_.filePath("vol.wav");
    {
        auto e = engine(out);
        const AudioHandle h = open(*e, tone_);
        EXPECT_FLOAT_EQ(e->volume(h), 1.0f);
        e->play(h);
        clock_.advance(500);
        e->setVolume(h, 0.25f);
        EXPECT_FLOAT_EQ(e->volume(h), 0.25f);
        clock_.advance(500);
        e->setVolume(h, 7.0f);  // clamped to full
        EXPECT_FLOAT_EQ(e->volume(h), 1.0f);
        e->setVolume(h, 0.0f);
        clock_.advance(500);
    }
    const auto mix = audiotest::readSound(out);
    // Volume 1 for the first half second and 0.25 for the second gives an RMS ratio of 4. Volume 0
    // for the last half second gives exact silence.
    const double loud = audiotest::rms(mix, 0, 22050);
    const double quiet = audiotest::rms(mix, 22050, 44100);
    EXPECT_NEAR(loud / quiet, 4.0, 0.05);
    EXPECT_EQ(audiotest::rms(mix, 44100, 66150), 0.0);
}

TEST_F(AudioNull, TwoStreamsPlayMixed) {
    const QString a = dir_.filePath("a.wav"), b = dir_.filePath("b.wav");
    ASSERT_TRUE(audiotest::writeTone(a, {2.0, 44100, 2, 440, 0.2}));
    ASSERT_TRUE(audiotest::writeTone(b, {2.0, 44100, 2, 440, 0.3}));
    const QString out = dir_.filePath("two.wav");
    {
        auto e = engine(out);
        const AudioHandle ha = open(*e, a), hb = open(*e, b);
        e->play(ha);
        e->play(hb);  // same tick, same phase: the amplitudes add
        clock_.advance(1000);
        e->release(hb);
        clock_.advance(500);
        EXPECT_EQ(e->state(ha), State::Playing);
    }
    const auto mix = audiotest::readSound(out);
    // Amplitudes of 0.2 and 0.3 in the same phase add up to 0.5, an RMS of about 0.354. After b is
    // released, only the 0.2 tone is left, about 0.141.
    EXPECT_NEAR(audiotest::rms(mix, 0, 44100), 0.5 / std::sqrt(2.0), 0.005);
    EXPECT_NEAR(audiotest::rms(mix, 44100, 66150), 0.2 / std::sqrt(2.0), 0.005);
}

TEST_F(AudioNull, PushStreamFinishesAfterItsDuration) {
    auto e = engine();
    // A mono push stream at 22050 Hz, fed 16-bit samples; one second is 22050 samples.
    const AudioHandle h = e->openPush(22050, 1);
    ASSERT_GE(h, AudioEngine::kFirstHandle);
    std::vector<qint16> second(22050, 1000);
    ASSERT_TRUE(e->appendPush(h, second.data(), second.size()));
    e->play(h);
    clock_.advance(600);
    ASSERT_TRUE(e->appendPush(h, second.data(), second.size() / 2));
    // 1.5 s have been appended so far: 1.5 × 22050 × 2 = 66150 bytes.
    EXPECT_EQ(e->length(h), 2LL * 22050 * 3 / 2);
    // Not finished: the stream waits for more when it runs dry.
    clock_.advance(1400);
    EXPECT_EQ(e->state(h), State::Playing);
    EXPECT_EQ(e->position(h), e->length(h));
    ASSERT_TRUE(e->appendPush(h, second.data(), second.size()));
    ASSERT_TRUE(e->finishPush(h));
    EXPECT_FALSE(e->appendPush(h, second.data(), 10));
    // Time spent dry is not made up: the 1 s appended at 2 s plays from then on, so the stream
    // stops between 0.95 s and 1.05 s later.
    clock_.advance(950);
    EXPECT_EQ(e->state(h), State::Playing);
    clock_.advance(100);
    EXPECT_EQ(e->state(h), State::Stopped);
    // 2.5 s were appended in all, which is 110250 bytes.
    EXPECT_EQ(e->position(h), 2LL * 22050 * 5 / 2);
    EXPECT_FALSE(e->play(h));  // a finished push stream cannot start over
}

TEST_F(AudioNull, CaptureRecordsTheMixAtTheInputLevel) {
    auto e = engine();
    const auto inputs = e->captureInputs();
    // Index 2 is past the two inputs, so switching it or setting its level is refused.
    ASSERT_EQ(inputs.size(), 2u);  // the program's own output, then the device's monitor
    EXPECT_TRUE(inputs[0].on);
    EXPECT_TRUE(inputs[0].ownOutput);
    EXPECT_FALSE(inputs[1].on);
    EXPECT_FALSE(e->setCaptureInput(2, true));
    EXPECT_FALSE(e->setCaptureLevel(2, 0.5f));
    ASSERT_TRUE(e->setCaptureLevel(0, 0.5f));

    std::vector<qint16> got;
    // The callback gets interleaved stereo, two samples per frame, and returns true to go on.
    const AudioHandle cap = e->startCapture([&](const qint16* s, std::size_t frames) {
        got.insert(got.end(), s, s + 2 * frames);
        return true;
    });
    ASSERT_GE(cap, AudioEngine::kFirstHandle);
    EXPECT_LT(e->startCapture([](const qint16*, std::size_t) { return true; }),
              AudioEngine::kFirstHandle);  // one capture at a time
    const AudioHandle h = open(*e, tone_);
    e->play(h);
    clock_.advance(1000);
    EXPECT_TRUE(e->stopCapture(cap));
    clock_.advance(500);
    // Exactly one second of frames is captured. Nothing arrives in the 500 ms after stopCapture.
    ASSERT_EQ(got.size(), 2u * 44100);
    // The 0.5 tone at input level 0.5 peaks at 0.25, an RMS of about 0.177.
    EXPECT_NEAR(audiotest::rms(got.data(), got.size()), 0.25 / std::sqrt(2.0), 0.005);

    // With the input switched off there is nothing to capture from.
    ASSERT_TRUE(e->setCaptureInput(0, false));
    EXPECT_FALSE(e->captureInputs()[0].on);
    EXPECT_LT(e->startCapture([](const qint16*, std::size_t) { return true; }),
              AudioEngine::kFirstHandle);
}

}  // namespace

TEST_F(AudioNull, StopFadesOutOverFiftyMillisecondsAndGainActsOnTopOfTheVolume) {
    const QString wav = dir_.filePath("mix.wav");
    {
        auto e = engine(wav);
        const AudioHandle cut = open(*e, tone_);
        const AudioHandle faded = open(*e, tone_);
        ASSERT_TRUE(e->setVolume(faded, 0.5f));
        // Gain multiplies on top of the volume, so 0.5 × 2 brings the stream back to the tone's
        // own level.
        ASSERT_TRUE(e->setGain(faded, 2.0f));  // 0.5 x 2: the tone at its own level
        EXPECT_FLOAT_EQ(e->gain(faded), 2.0f);
        ASSERT_TRUE(e->play(cut));
        clock_.advance(500);
        ASSERT_TRUE(e->release(cut));  // at 0.5 s, at once
        clock_.advance(100);
        ASSERT_TRUE(e->play(faded));
        clock_.advance(500);
        // releaseFaded returns at once with the handle gone: the state reads Stopped and setGain
        // is refused. The 50 ms fade still ends up in the mix.
        ASSERT_TRUE(e->releaseFaded(faded, AudioEngine::kStopFadeMs));  // at 1.1 s, faded
        EXPECT_EQ(e->state(faded), State::Stopped);                     // the handle is gone
        EXPECT_FALSE(e->setGain(faded, 1.0f));
        clock_.advance(500);
        e->flush();
    }
    const auto sound = audiotest::readSound(wav);
    ASSERT_EQ(sound.rate, 44100);
    // Converts milliseconds to frames, for example at(100) = 4410 at 44.1 kHz.
    const auto at = [&](int ms) { return (long long)ms * sound.rate / 1000; };
    const double level = audiotest::rms(sound, at(100), at(400));
    EXPECT_NEAR(level, 0.5 / std::sqrt(2.0), 0.01);
    // The released stream ends at once: the next millisecond is silent.
    EXPECT_LT(audiotest::rms(sound, at(500) + 2, at(600)), 1e-4);
    EXPECT_NEAR(audiotest::rms(sound, at(700), at(1000)), level, 0.01);
    // The faded one falls over 50 ms: each 10 ms quieter than the one before, then silence.
    double previous = level;
    // Five 10 ms windows from 1100 ms to 1150 ms each have to be quieter than the one before, yet
    // never fully silent.
    for (int ms = 1100; ms < 1150; ms += 10) {
        const double part = audiotest::rms(sound, at(ms), at(ms + 10));
        EXPECT_LT(part, previous) << ms;
        EXPECT_GT(part, 0.0) << ms;
        previous = part;
    }
    EXPECT_LT(previous, level * 0.2);
    // After the fade ends, the mix stays silent until the clock stops at 1.6 s.
    EXPECT_LT(audiotest::rms(sound, at(1151), at(1500)), 1e-4);
}
