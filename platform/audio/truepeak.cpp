#include "platform/audio/truepeak.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

// The coefficients the standard gives (multiples of 2^-13); phase 3 is phase 0 reversed, phase 2
// is phase 1 reversed.
const TruePeakFilter kTruePeakFilter = {{
    {0.0017089843750f, 0.0109863281250f, -0.0196533203125f, 0.0332031250000f, -0.0594482421875f,
     0.1373291015625f, 0.9721679687500f, -0.1022949218750f, 0.0476074218750f, -0.0266113281250f,
     0.0148925781250f, -0.0083007812500f},
    {-0.0291748046875f, 0.0292968750000f, -0.0517578125000f, 0.0891113281250f, -0.1665039062500f,
     0.4650878906250f, 0.7797851562500f, -0.2003173828125f, 0.1015625000000f, -0.0582275390625f,
     0.0330810546875f, -0.0189208984375f},
    {-0.0189208984375f, 0.0330810546875f, -0.0582275390625f, 0.1015625000000f, -0.2003173828125f,
     0.7797851562500f, 0.4650878906250f, -0.1665039062500f, 0.0891113281250f, -0.0517578125000f,
     0.0292968750000f, -0.0291748046875f},
    {-0.0083007812500f, 0.0148925781250f, -0.0266113281250f, 0.0476074218750f, -0.1022949218750f,
     0.9721679687500f, 0.1373291015625f, -0.0594482421875f, 0.0332031250000f, -0.0196533203125f,
     0.0109863281250f, 0.0017089843750f},
}};

namespace {

constexpr std::size_t kHistory = kTruePeakTaps - 1;
// Four floats at once (the compiler's vector extension: one SSE or NEON register).
using Lanes = float __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 4;
// Outputs interpolated together: two registers per phase.
constexpr std::size_t kGroup = 2 * kLanes;
// Outputs looked at together: one bound decides whether a whole block needs interpolating.
constexpr std::size_t kBlock = 4 * kGroup;

Lanes load(const float* x) {
    Lanes v;
    std::memcpy(&v, x, sizeof v);
    return v;
}

Lanes larger(Lanes a, Lanes b) {
    return a > b ? a : b;
}

Lanes magnitude(Lanes a) {
    return larger(a, -a);
}

float largestLane(Lanes a) {
    return std::max(std::max(a[0], a[1]), std::max(a[2], a[3]));
}

// The most any phase can give for samples of magnitude up to 1, with room for the rounding of
// the sums, so that a skipped block can never have held a higher peak.
float phaseGainBound() {
    double most = 0.0;
    for (const auto& phase : kTruePeakFilter) {
        double sum = 0.0;
        for (float tap : phase) sum += std::abs(tap);
        most = std::max(most, sum);
    }
    return static_cast<float>(most * (1.0 + 1e-5));
}

float largestMagnitude(const float* x, std::size_t n) {
    Lanes most{};
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) most = larger(most, magnitude(load(x + i)));
    float m = largestLane(most);
    for (; i < n; ++i) m = std::max(m, std::abs(x[i]));
    return m;
}

// The highest interpolated magnitude of `count` outputs, at most kBlock; output m is computed
// from w[m] .. w[m + kHistory], and w is readable up to kBlock + kHistory.
float interpolatedPeak(const float* w, std::size_t count) {
    Lanes most{};
    for (std::size_t at = 0; at < count; at += kGroup) {
        Lanes low[kTruePeakPhases] = {}, high[kTruePeakPhases] = {};
        // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 12
        for (std::size_t k = 0; k < kTruePeakTaps; ++k) {
            const Lanes a = load(w + at + k), b = load(w + at + k + kLanes);
#pragma GCC unroll 4
            for (std::size_t p = 0; p < kTruePeakPhases; ++p) {
                low[p] += kTruePeakFilter[p][k] * a;
                high[p] += kTruePeakFilter[p][k] * b;
            }
        }
        // Outputs past `count` belong to the next block or the next call: not counted.
        const std::size_t valid = std::min(kGroup, count - at);
        for (std::size_t p = 0; p < kTruePeakPhases; ++p) {
            if (valid == kGroup) {
                most = larger(most, larger(magnitude(low[p]), magnitude(high[p])));
                continue;
            }
            for (std::size_t j = 0; j < valid; ++j)
                most[0] = std::max(most[0], std::abs(j < kLanes ? low[p][j] : high[p][j - kLanes]));
        }
    }
    return largestLane(most);
}

// Raises `peak` to the highest interpolated magnitude of the outputs of `w`, which holds
// `outputs` + kHistory samples and kBlock more that may be read but are not counted.
void scan(const float* w, std::size_t outputs, float& peak) {
    static const float kGain = phaseGainBound();
    for (std::size_t at = 0; at < outputs; at += kBlock) {
        const std::size_t count = std::min(kBlock, outputs - at);
        if (largestMagnitude(w + at, count + kHistory) * kGain <= peak) continue;
        peak = std::max(peak, interpolatedPeak(w + at, count));
    }
}

}  // namespace

TruePeakMeter::TruePeakMeter(int channels)
    : channels_(std::max(channels, 1)), history_(std::size_t(channels_) * kHistory, 0.0f) {}

void TruePeakMeter::add(const float* interleaved, std::size_t frames) {
    if (frames == 0) return;
    const auto channels = static_cast<std::size_t>(channels_);
    // A sample is a candidate too; starting from the block's own peak skips most of it at once.
    peak_ = std::max(peak_, largestMagnitude(interleaved, frames * channels));
    window_.resize(kHistory + frames + kBlock);
    for (std::size_t c = 0; c < channels; ++c) {
        float* history = history_.data() + c * kHistory;
        std::copy(history, history + kHistory, window_.begin());
        for (std::size_t i = 0; i < frames; ++i)
            window_[kHistory + i] = interleaved[i * channels + c];
        scan(window_.data(), frames, peak_);
        std::copy_n(window_.begin() + std::ptrdiff_t(frames), kHistory, history);
    }
}

double TruePeakMeter::peak() const {
    // The interpolation into the silence after the last samples.
    float peak = peak_;
    std::array<float, 2 * kHistory + kBlock> tail{};
    for (std::size_t c = 0; c < std::size_t(channels_); ++c) {
        std::copy_n(history_.begin() + std::ptrdiff_t(c * kHistory), kHistory, tail.begin());
        scan(tail.data(), kHistory, peak);
    }
    return peak;
}

}  // namespace platform
