#pragma once
// Loudness of sound as the loudspeakers give it (ITU-R BS.1770 / EBU R128):
// integrated loudness in LUFS and true peak in dBTP, and the gain that brings a sound to a
// target. A mono sound is measured as the mixer plays it, on both loudspeakers (dual mono), so
// a mono and a stereo file of the same level come out alike.

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace platform {

struct LoudnessMeasure {
    // Integrated loudness; -infinity when nothing above the absolute gate was heard (silence)
    // or the sound is shorter than one 400 ms gating block.
    double lufs = -std::numeric_limits<double>::infinity();
    // The highest true peak of all channels; -infinity for digital silence.
    double truePeak = -std::numeric_limits<double>::infinity();
    double seconds = 0.0;  // length of the sound

    bool tooShort() const { return seconds < kShortestSeconds; }
    bool silent() const { return !tooShort() && !(lufs >= kSilentLufs); }
    bool clipped() const { return truePeak > 0.0; }

    static constexpr double kShortestSeconds = 0.4;  // one gating block
    static constexpr double kSilentLufs = -70.0;     // the absolute gate
};

// The highest true peak a normalised sound may reach.
inline constexpr double kPeakCeilingDbtp = -1.0;

// The gain in dB that brings a sound of `lufs` to `targetLufs`, lowered so that its true peak
// stays at or below kPeakCeilingDbtp. Silence and sounds too short to measure keep their level
// (0 dB): nothing is amplified that was not heard.
double normalisingGainDb(const LoudnessMeasure& m, double targetLufs);

inline float dbToLinear(double db) {
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

// Measures a sound fed block by block (speech as it is synthesised).
class LoudnessMeter {
public:
    // 1 or 2 channels (a mono sound counts on both loudspeakers); `truePeak` also follows the
    // true peak (4x oversampled), which costs little on top of the loudness.
    LoudnessMeter(int rate, int channels, bool truePeak = true);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    bool ok() const { return state_ != nullptr; }
    void add(const float* interleaved, std::size_t frames);
    void add(const int16_t* interleaved, std::size_t frames);
    LoudnessMeasure result() const;

private:
    struct State;
    State* state_ = nullptr;
    int rate_;
    int channels_;
    std::size_t frames_ = 0;
};

// Decodes a sound file (on disk or in memory) and measures it; nothing when it cannot be
// decoded. Reads the whole file: call it on a worker thread.
std::optional<LoudnessMeasure> measureLoudness(const QString& path);
std::optional<LoudnessMeasure> measureLoudnessOf(const QByteArray& file);

}  // namespace platform
