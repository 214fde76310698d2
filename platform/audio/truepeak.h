#pragma once
// The true peak of a sound (ITU-R BS.1770 Annex 2): the highest magnitude of the signal
// oversampled four times with the standard's 48-tap interpolation filter, or of a sample where
// that is higher. The sound counts as preceded and followed by silence, as it is played.
//
// Only the stretches whose interpolated values could pass the highest peak found so far are
// interpolated (a phase's output never exceeds the sum of its taps' magnitudes times the largest
// sample under them), so the result is that of oversampling everything at a fraction of the cost.

#include <array>
#include <cstddef>
#include <vector>

namespace platform {

inline constexpr int kTruePeakPhases = 4;
inline constexpr int kTruePeakTaps = 12;  // per phase
using TruePeakFilter = std::array<std::array<float, kTruePeakTaps>, kTruePeakPhases>;

// Phase p's output at sample n is the sum over k of kTruePeakFilter[p][k] * x[n + k - 11].
extern const TruePeakFilter kTruePeakFilter;

class TruePeakMeter {
public:
    explicit TruePeakMeter(int channels);

    void add(const float* interleaved, std::size_t frames);
    // Linear, the highest of all channels; 0 for digital silence.
    double peak() const;

private:
    const int channels_;
    std::vector<float> history_;  // per channel, its last kTruePeakTaps - 1 samples
    std::vector<float> window_;   // one channel's history and new samples
    float peak_ = 0.0f;           // so far, without the silence after the sound
};

}  // namespace platform
