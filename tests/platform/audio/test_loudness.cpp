// Loudness measuring and the gain rule on files made here: tones at three levels, a loud and a
// quiet MP3, a quiet file with one full-scale peak, silence and a blip too short to measure;
// each measured as ffmpeg's ebur128 filter measures it (where ffmpeg is installed).
#include "fixtures.h"
#include "platform/audio/loudness.h"
#include "platform/audio/truepeak.h"

#include <ebur128.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

namespace {

using platform::LoudnessMeasure;

double dbfs(double db) {
    return std::pow(10.0, db / 20.0);
}

struct Case {
    const char* name;
    audiotest::Tone tone;
    bool mp3 = false;
    bool fullScalePeak = false;  // one sample at full scale in the middle
    // Expected: loudness (NaN: none) and the gain to -18 LUFS.
    double lufs;
    double gain;
    bool silent = false;
    bool tooShort = false;
};

class LoudnessTable : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString make(const Case& c) {
        const QString wav = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".wav"));
        std::vector<float> samples = audiotest::toneSamples(c.tone);
        if (c.fullScalePeak) samples[samples.size() / 2] = 1.0f;
        if (!audiotest::writeSamples(wav, c.tone.rate, c.tone.channels, samples)) return {};
        if (!c.mp3) return wav;
        const QString mp3 = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".mp3"));
        return audiotest::encodeMp3(wav, mp3) ? mp3 : QString();
    }
};

const double kNone = std::nan("");

const Case kCases[] = {
    // A stereo 997 Hz sine reads its peak level in LUFS; a mono one counts on both loudspeakers.
    {"tone-30", {10, 44100, 2, 997, dbfs(-30)}, false, false, -30, +12},
    {"tone-18", {10, 48000, 1, 997, dbfs(-18)}, false, false, -18, 0},
    {"tone-6", {10, 44100, 2, 997, dbfs(-6)}, false, false, -6, -12},
    {"loud-mp3", {10, 44100, 2, 997, dbfs(-8)}, true, false, -8, -10},
    {"quiet-mp3", {10, 44100, 2, 997, dbfs(-32)}, true, false, -32, +14},
    // Brought up by 12 dB its peak would pass 0 dBTP: the gain stops at -1 dBTP.
    {"peak-0dbfs", {10, 44100, 2, 997, dbfs(-30)}, false, true, -30, -1},
    {"silence", {10, 44100, 2, 997, 0.0}, false, false, kNone, 0, true},
    {"blip", {0.2, 44100, 2, 997, dbfs(-6)}, false, false, kNone, 0, false, true},
};

}  // namespace

TEST_F(LoudnessTable, MeasureAndGainAgreeWithTheStandardAndWithFfmpeg) {
    ASSERT_TRUE(dir.isValid());
    const bool haveFfmpeg = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString path = make(c);
        ASSERT_FALSE(path.isEmpty());
        const auto m = platform::measureLoudness(path);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->silent(), c.silent);
        EXPECT_EQ(m->tooShort(), c.tooShort);
        if (std::isnan(c.lufs)) {
            EXPECT_FALSE(std::isfinite(m->lufs));
        } else {
            EXPECT_NEAR(m->lufs, c.lufs, c.mp3 ? 0.6 : 0.1);  // lossy: a little off
        }
        const double gain = platform::normalisingGainDb(*m, -18.0);
        if (c.fullScalePeak) {
            // The peak between the samples may lie a little above or below the sample's.
            EXPECT_NEAR(m->truePeak, 0.0, 0.5);
            EXPECT_DOUBLE_EQ(gain, platform::kPeakCeilingDbtp - m->truePeak);
        } else {
            EXPECT_NEAR(gain, c.gain, c.mp3 ? 0.6 : 0.1);
        }
        if (c.silent) {
            EXPECT_FALSE(std::isfinite(m->truePeak));
        } else {
            // No normalised sound passes the ceiling.
            EXPECT_LE(m->truePeak + gain, platform::kPeakCeilingDbtp + 1e-9);
        }
        if (haveFfmpeg && std::isfinite(m->lufs)) {
            const auto reference = audiotest::ffmpegLoudness(path, c.tone.channels == 1);
            ASSERT_TRUE(reference);
            EXPECT_NEAR(m->lufs, *reference, 0.5);
        }
    }
    if (!haveFfmpeg) GTEST_SKIP() << "ffmpeg is not installed: no comparison with it";
}

TEST(Loudness, MeterFedInBlocksGivesTheSameAsTheWholeFile) {
    QTemporaryDir dir;
    const audiotest::Tone tone{3, 22050, 1, 440, dbfs(-20)};
    const QString wav = dir.filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(audiotest::writeTone(wav, tone));
    const auto whole = platform::measureLoudness(wav);
    ASSERT_TRUE(whole);
    const std::vector<float> samples = audiotest::toneSamples(tone);
    std::vector<int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lrint(samples[i] * 32767.0f));
    platform::LoudnessMeter meter(tone.rate, 1);
    for (std::size_t at = 0; at < pcm.size(); at += 1000)
        meter.add(pcm.data() + at, std::min<std::size_t>(1000, pcm.size() - at));
    const LoudnessMeasure fed = meter.result();
    EXPECT_NEAR(fed.lufs, whole->lufs, 0.05);
    EXPECT_NEAR(fed.truePeak, whole->truePeak, 0.1);
    EXPECT_NEAR(fed.seconds, 3.0, 1e-6);
    EXPECT_FALSE(platform::measureLoudness(dir.filePath(QStringLiteral("none.wav"))));
}

namespace {

// The true peak by plain 4x oversampling of every sample (in double), the sound preceded and
// followed by silence; and no lower than the highest sample.
double oversampledPeak(const std::vector<float>& interleaved, int channels) {
    const std::size_t frames = interleaved.size() / std::size_t(channels);
    const std::size_t history = platform::kTruePeakTaps - 1;
    double peak = 0.0;
    for (float x : interleaved) peak = std::max(peak, double(std::abs(x)));
    for (int c = 0; c < channels; ++c) {
        std::vector<double> padded(frames + 2 * history, 0.0);
        for (std::size_t i = 0; i < frames; ++i)
            padded[history + i] = interleaved[i * std::size_t(channels) + std::size_t(c)];
        for (std::size_t m = 0; m + history < padded.size(); ++m)
            for (const auto& phase : platform::kTruePeakFilter) {
                double y = 0.0;
                for (std::size_t k = 0; k < phase.size(); ++k) y += phase[k] * padded[m + k];
                peak = std::max(peak, std::abs(y));
            }
    }
    return peak;
}

struct PeakCase {
    const char* name;
    int channels;
    std::function<float(std::size_t frame, int channel)> sample;
    bool asInt16 = false;
};

// A small deterministic noise in [-1, 1).
float noise(std::size_t i) {
    std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u + 12345u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return float(x % 65536u) / 32768.0f - 1.0f;
}

constexpr std::size_t kPeakFrames = 48000;
constexpr double kPi = 3.14159265358979323846;

const PeakCase kPeakCases[] = {
    // A quarter of the rate at 45 degrees: every sample at 0.707 of the wave's crest.
    {"quarter-rate sine at 45 degrees", 2,
     [](std::size_t i, int) { return float(0.5 * std::sin(kPi / 2 * double(i) + kPi / 4)); }},
    {"the same as 16-bit samples", 1,
     [](std::size_t i, int) { return float(0.5 * std::sin(kPi / 2 * double(i) + kPi / 4)); }, true},
    {"noise, louder on the right", 2,
     [](std::size_t i, int c) { return (c ? 0.4f : 0.2f) * noise(2 * i + std::size_t(c)); }},
    // Growing: the highest peak so far keeps being passed, so little can be skipped.
    {"growing tone", 2,
     [](std::size_t i, int c) {
         return float(double(i) / kPeakFrames * std::sin(0.3 * double(i) + c));
     }},
    // Quiet noise with a click, whose sample lies above everything interpolated around it.
    {"click", 1,
     [](std::size_t i, int) { return i == kPeakFrames / 3 ? -0.9f : 0.01f * noise(i); }},
    // Two equal samples at the very end: their peak lies between them, interpolated with the
    // silence after the sound.
    {"ends on a pair", 1,
     [](std::size_t i, int) { return i >= kPeakFrames - 2 ? 0.7f : 0.01f * noise(i); }},
};

}  // namespace

TEST(Loudness, TruePeakIsThatOfOversamplingEverySample) {
    for (const PeakCase& c : kPeakCases) {
        SCOPED_TRACE(c.name);
        std::vector<float> samples(kPeakFrames * std::size_t(c.channels));
        for (std::size_t i = 0; i < kPeakFrames; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                samples[i * std::size_t(c.channels) + std::size_t(ch)] = c.sample(i, ch);
        std::vector<int16_t> pcm(samples.size());
        if (c.asInt16) {
            for (std::size_t i = 0; i < samples.size(); ++i) {
                pcm[i] = static_cast<int16_t>(std::lrint(samples[i] * 32768.0f));
                samples[i] = pcm[i] / 32768.0f;  // the reference sees what the meter sees
            }
        }
        platform::LoudnessMeter meter(48000, c.channels);
        // Blocks of uneven sizes, so that the meter's joins fall everywhere.
        const std::size_t sizes[] = {1, 7, 1000, 4096, 33};
        for (std::size_t at = 0, n = 0; at < kPeakFrames; ++n) {
            const std::size_t frames = std::min(sizes[n % std::size(sizes)], kPeakFrames - at);
            const std::size_t offset = at * std::size_t(c.channels);
            if (c.asInt16)
                meter.add(pcm.data() + offset, frames);
            else
                meter.add(samples.data() + offset, frames);
            at += frames;
        }
        const double expected = 20.0 * std::log10(oversampledPeak(samples, c.channels));
        EXPECT_NEAR(meter.result().truePeak, expected, 1e-4);
    }
    // The wave's crest, 3 dB above its samples, is found between them.
    platform::LoudnessMeter meter(48000, 2);
    std::vector<float> quarter(2 * kPeakFrames);
    for (std::size_t i = 0; i < quarter.size(); ++i)
        quarter[i] = kPeakCases[0].sample(i / 2, int(i % 2));
    meter.add(quarter.data(), kPeakFrames);
    EXPECT_NEAR(meter.result().truePeak, 20.0 * std::log10(0.5), 0.1);
}

namespace {

struct LoudnessCase {
    const char* name;
    int rate;
    int channels;
    double seconds;
    std::function<float(std::size_t frame, int channel)> sample;
    bool asInt16 = false;
};

// libebur128's integrated loudness of the same samples, with a mono sound as dual mono.
double referenceLoudness(const LoudnessCase& c, const std::vector<float>& samples) {
    ebur128_state* st = ebur128_init(unsigned(c.channels), unsigned(c.rate), EBUR128_MODE_I);
    if (c.channels == 1) ebur128_set_channel(st, 0, EBUR128_DUAL_MONO);
    ebur128_add_frames_float(st, samples.data(), samples.size() / std::size_t(c.channels));
    double lufs = 0.0;
    ebur128_loudness_global(st, &lufs);
    ebur128_destroy(&st);
    return lufs;
}

const LoudnessCase kLoudnessCases[] = {
    {"stereo tone and noise", 44100, 2, 5,
     [](std::size_t i, int c) {
         return c ? 0.1f * noise(i) : float(0.3 * std::sin(0.05 * double(i)));
     }},
    // Loud, then quiet: the quiet part falls below the relative gate.
    {"mono speech-like, loud then quiet", 22050, 1, 6,
     [](std::size_t i, int) {
         const float level = i < 22050 * 3 ? 0.5f : 0.01f;
         return level * float(std::sin(0.07 * double(i)) * std::sin(0.0003 * double(i)));
     }},
    {"the same as 16-bit samples", 22050, 1, 6,
     [](std::size_t i, int) {
         const float level = i < 22050 * 3 ? 0.5f : 0.01f;
         return level * float(std::sin(0.07 * double(i)) * std::sin(0.0003 * double(i)));
     },
     true},
    // 5.1: the low-frequency channel does not count, the surrounds weigh more.
    {"six channels", 48000, 6, 3,
     [](std::size_t i, int c) { return 0.05f * float(c + 1) * noise(6 * i + std::size_t(c)); }},
    // Sound, then digital silence long enough for the filters to settle to nothing.
    {"sound then silence", 48000, 2, 8,
     [](std::size_t i, int c) { return i < 48000 ? 0.2f * noise(2 * i + std::size_t(c)) : 0.0f; }},
    {"very quiet: gated away", 48000, 2, 2,
     [](std::size_t i, int c) { return 1e-5f * noise(2 * i + std::size_t(c)); }},
};

}  // namespace

TEST(Loudness, IntegratedLoudnessIsThatOfLibebur128) {
    for (const LoudnessCase& c : kLoudnessCases) {
        SCOPED_TRACE(c.name);
        const std::size_t frames = std::size_t(c.seconds * c.rate);
        const std::size_t channels = std::size_t(c.channels);
        std::vector<float> samples(frames * channels);
        std::vector<int16_t> pcm(samples.size());
        for (std::size_t i = 0; i < frames; ++i)
            for (std::size_t ch = 0; ch < channels; ++ch) {
                float& x = samples[i * channels + ch];
                x = c.sample(i, int(ch));
                if (!c.asInt16) continue;
                pcm[i * channels + ch] = static_cast<int16_t>(std::lrint(x * 32767.0f));
                x = pcm[i * channels + ch] / 32768.0f;  // what the meter sees
            }
        platform::LoudnessMeter meter(c.rate, c.channels);
        for (std::size_t at = 0; at < frames; at += 3000) {
            const std::size_t n = std::min<std::size_t>(3000, frames - at);
            if (c.asInt16)
                meter.add(pcm.data() + at * channels, n);
            else
                meter.add(samples.data() + at * channels, n);
        }
        const double expected = referenceLoudness(c, samples);
        const double lufs = meter.result().lufs;
        if (std::isfinite(expected))
            EXPECT_NEAR(lufs, expected, 1e-3);
        else
            EXPECT_FALSE(std::isfinite(lufs));
    }
}
