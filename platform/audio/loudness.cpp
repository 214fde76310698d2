#include "platform/audio/loudness.h"

#include "platform/audio/source.h"
#include "platform/audio/truepeak.h"

#include <algorithm>
#include <array>
#include <vector>

namespace platform {

double normalisingGainDb(const LoudnessMeasure& m, double targetLufs) {
    if (m.tooShort() || m.silent() || !std::isfinite(m.lufs)) return 0.0;
    double gain = targetLufs - m.lufs;
    if (std::isfinite(m.truePeak)) gain = std::min(gain, kPeakCeilingDbtp - m.truePeak);
    return gain;
}

namespace {

// One second-order section, transposed direct form II.
struct Biquad {
    double b0, b1, b2, a1, a2;
};

// The K-weighting of BS.1770 for any rate: the high shelf (the head's effect) and the high pass
// (RLB), from their analogue prototypes by the bilinear transform, with the constants libebur128
// and ffmpeg use, which give the standard's coefficients at 48 kHz.
std::array<Biquad, 2> kWeighting(int rate) {
    constexpr double kPi = 3.14159265358979323846;
    double f0 = 1681.974450955533, q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    double k = std::tan(kPi * f0 / rate);
    double a0 = 1.0 + k / q + k * k;
    const Biquad shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                       (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                       (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(kPi * f0 / rate);
    a0 = 1.0 + k / q + k * k;
    const Biquad highPass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    return {shelf, highPass};
}

// The weight of each channel in the sum: left, right and centre 1, the low-frequency channel
// not counted, the surrounds 1.41 (the usual order of 5.1), a mono sound twice (it is played on
// both loudspeakers).
double channelWeight(int channel, int channels) {
    if (channels == 1) return 2.0;
    switch (channel) {
        case 0:
        case 1:
        case 2:
            return 1.0;
        case 4:
        case 5:
            return 1.41;
        default:
            return 0.0;
    }
}

// Energies at the absolute gate (-70 LUFS) and from loudness.
double loudnessToEnergy(double lufs) {
    return std::pow(10.0, (lufs + 0.691) / 10.0);
}

// Below this a filter's state is taken as silence: decaying into denormal numbers would make
// the filter many times slower.
constexpr double kNegligible = 1e-15;
// Samples filtered between two such checks: short enough that no state reaches a denormal.
constexpr std::size_t kRun = 256;

// Two channels filtered at once (the compiler's vector extension: one SSE or NEON register),
// so that the two chains of dependent operations run side by side.
using Pair = double __attribute__((vector_size(16)));

double settle(double v) {
    return std::abs(v) < kNegligible ? 0.0 : v;
}

Pair settle(Pair v) {
    return (v < kNegligible) & (v > -kNegligible) ? Pair{} : v;
}

template <typename Value>
struct FilterState {
    Value s1{}, s2{}, t1{}, t2{};
};

// Filters `n` inputs (one channel's samples, or a pair's) and returns the sum of the squares
// of the result.
template <typename Value, typename Input>
Value kWeightedSquares(std::size_t n, Input input, const std::array<Biquad, 2>& filter,
                       FilterState<Value>& state) {
    const Biquad p = filter[0], h = filter[1];
    Value s1 = state.s1, s2 = state.s2, t1 = state.t1, t2 = state.t2;
    Value sum{};
    for (std::size_t i = 0; i < n; ++i) {
        const Value in = input(i);
        const Value y = p.b0 * in + s1;
        s1 = p.b1 * in - p.a1 * y + s2;
        s2 = p.b2 * in - p.a2 * y;
        const Value z = h.b0 * y + t1;
        t1 = h.b1 * y - h.a1 * z + t2;
        t2 = h.b2 * y - h.a2 * z;
        sum += z * z;
    }
    state = {settle(s1), settle(s2), settle(t1), settle(t2)};
    return sum;
}

}  // namespace

// ITU-R BS.1770 / EBU R128 integrated loudness: every channel K-weighted, the weighted mean
// square over blocks of 400 ms every 100 ms, the blocks gated at -70 LUFS and then 10 LU below
// the mean of the rest.
struct LoudnessMeter::State {
    State(int rate, int channels) : filter(kWeighting(rate)), filters(std::size_t(channels)) {
        for (int c = 0; c < channels; ++c) weights.push_back(channelWeight(c, channels));
        partFrames = static_cast<std::size_t>((rate + 5) / 10);
    }

    template <typename Sample>
    void add(const Sample* x, std::size_t frames, double scale) {
        const std::size_t channels = weights.size();
        while (frames > 0) {
            const std::size_t n = std::min({frames, partFrames - partFilled, kRun});
            for (std::size_t c = 0; c < channels;) {
                if (c + 1 < channels && weights[c] != 0.0 && weights[c + 1] != 0.0) {
                    part += weightedSquares(x + c, channels, n, scale, c);
                    c += 2;
                    continue;
                }
                if (weights[c] != 0.0) {
                    const auto input = [&](std::size_t i) {
                        return double(x[i * channels + c]) * scale;
                    };
                    part += weights[c] * kWeightedSquares(n, input, filter, filters[c]);
                }
                ++c;
            }
            x += n * channels;
            frames -= n;
            partFilled += n;
            if (partFilled == partFrames) endPart();
        }
    }

    // Channels c and c + 1 together.
    template <typename Sample>
    double weightedSquares(const Sample* x, std::size_t stride, std::size_t n, double scale,
                           std::size_t c) {
        FilterState<double>&a = filters[c], &b = filters[c + 1];
        FilterState<Pair> pair{{a.s1, b.s1}, {a.s2, b.s2}, {a.t1, b.t1}, {a.t2, b.t2}};
        const auto input = [&](std::size_t i) {
            return Pair{double(x[i * stride]), double(x[i * stride + 1])} * scale;
        };
        const Pair sum = kWeightedSquares(n, input, filter, pair);
        a = {pair.s1[0], pair.s2[0], pair.t1[0], pair.t2[0]};
        b = {pair.s1[1], pair.s2[1], pair.t1[1], pair.t2[1]};
        return weights[c] * sum[0] + weights[c + 1] * sum[1];
    }

    void endPart() {
        std::rotate(parts.begin(), parts.begin() + 1, parts.end());
        parts.back() = part;
        part = 0.0;
        partFilled = 0;
        if (++partsDone < parts.size()) return;
        const double energy =
            (parts[0] + parts[1] + parts[2] + parts[3]) / double(parts.size() * partFrames);
        if (energy >= loudnessToEnergy(LoudnessMeasure::kSilentLufs)) blocks.push_back(energy);
    }

    double integrated() const {
        if (blocks.empty()) return -std::numeric_limits<double>::infinity();
        double mean = 0.0;
        for (double e : blocks) mean += e;
        const double relativeGate = mean / double(blocks.size()) * 0.1;  // -10 LU
        double sum = 0.0;
        std::size_t counted = 0;
        for (double e : blocks)
            if (e >= relativeGate) {
                sum += e;
                ++counted;
            }
        return 10.0 * std::log10(sum / double(counted)) - 0.691;
    }

    const std::array<Biquad, 2> filter;
    std::vector<FilterState<double>> filters;  // per channel
    std::vector<double> weights;               // per channel
    std::size_t partFrames = 0;                // 100 ms
    std::size_t partFilled = 0;
    double part = 0.0;              // the weighted sum of squares of the current 100 ms
    std::array<double, 4> parts{};  // the last four 100 ms: one block
    std::size_t partsDone = 0;
    std::vector<double> blocks;  // the energies of the blocks above the absolute gate
    std::optional<TruePeakMeter> truePeak;
    std::vector<float> converted;  // 16-bit samples as the true peak takes them
};

LoudnessMeter::LoudnessMeter(int rate, int channels, bool truePeak)
    : rate_(rate), channels_(channels) {
    // 100 ms must hold a sample, and the shelf's corner lie below half the rate.
    if (rate < 16 || channels < 1) return;
    state_ = new State(rate, channels);
    if (truePeak) state_->truePeak.emplace(channels);
}

LoudnessMeter::~LoudnessMeter() {
    delete state_;
}

void LoudnessMeter::add(const float* interleaved, std::size_t frames) {
    if (!state_ || frames == 0) return;
    state_->add(interleaved, frames, 1.0);
    if (state_->truePeak) state_->truePeak->add(interleaved, frames);
    frames_ += frames;
}

void LoudnessMeter::add(const int16_t* interleaved, std::size_t frames) {
    if (!state_ || frames == 0) return;
    constexpr double kFullScale = 32768.0;
    state_->add(interleaved, frames, 1.0 / kFullScale);
    if (state_->truePeak) {
        std::vector<float>& f = state_->converted;
        f.resize(frames * static_cast<std::size_t>(channels_));
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = float(interleaved[i] / kFullScale);
        state_->truePeak->add(f.data(), frames);
    }
    frames_ += frames;
}

LoudnessMeasure LoudnessMeter::result() const {
    LoudnessMeasure m;
    m.seconds = double(frames_) / double(rate_);
    if (!state_) return m;
    const double lufs = state_->integrated();
    if (std::isfinite(lufs)) m.lufs = lufs;
    if (state_->truePeak) {
        const double peak = state_->truePeak->peak();
        if (peak > 0.0) m.truePeak = 20.0 * std::log10(peak);
    }
    return m;
}

namespace {

std::optional<LoudnessMeasure> measureSource(audio::Source& source,
                                             const audio::SourceFormat& format) {
    LoudnessMeter meter(format.rate, format.channels);
    if (!meter.ok()) return std::nullopt;
    constexpr long kBlock = 8192;
    std::vector<float> block(static_cast<std::size_t>(kBlock * format.channels));
    qint64 left = format.frames;  // never past the nominal length, as the player
    while (left > 0) {
        const long got =
            source.read(block.data(), static_cast<long>(std::min<qint64>(kBlock, left)));
        if (got <= 0) break;
        meter.add(block.data(), static_cast<std::size_t>(got));
        left -= got;
    }
    return meter.result();
}

}  // namespace

std::optional<LoudnessMeasure> measureLoudness(const QString& path) {
    audio::SourceFormat format;
    auto source = audio::openSoundFile(path, format);
    if (!source) return std::nullopt;
    return measureSource(*source, format);
}

std::optional<LoudnessMeasure> measureLoudnessOf(const QByteArray& file) {
    audio::SourceFormat format;
    auto source = audio::openSoundMemory(file, format);
    if (!source) return std::nullopt;
    return measureSource(*source, format);
}

}  // namespace platform
