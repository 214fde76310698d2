#include "platform/audio/loudness.h"

#include "platform/audio/source.h"

#include <ebur128.h>

#include <algorithm>
#include <vector>

namespace platform {

double normalisingGainDb(const LoudnessMeasure& m, double targetLufs) {
    if (m.tooShort() || m.silent() || !std::isfinite(m.lufs)) return 0.0;
    double gain = targetLufs - m.lufs;
    if (std::isfinite(m.truePeak)) gain = std::min(gain, kPeakCeilingDbtp - m.truePeak);
    return gain;
}

struct LoudnessMeter::State {
    ebur128_state* st;
};

LoudnessMeter::LoudnessMeter(int rate, int channels, bool truePeak)
    : rate_(rate), channels_(channels), truePeak_(truePeak) {
    if (rate < 1 || channels < 1) return;
    const int mode = EBUR128_MODE_I | (truePeak ? EBUR128_MODE_TRUE_PEAK : 0);
    ebur128_state* st =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), mode);
    if (!st) return;
    // The mixer puts a mono sound on both loudspeakers.
    if (channels == 1) ebur128_set_channel(st, 0, EBUR128_DUAL_MONO);
    state_ = new State{st};
}

LoudnessMeter::~LoudnessMeter() {
    if (!state_) return;
    ebur128_destroy(&state_->st);
    delete state_;
}

void LoudnessMeter::add(const float* interleaved, std::size_t frames) {
    if (!state_ || frames == 0) return;
    ebur128_add_frames_float(state_->st, interleaved, frames);
    frames_ += frames;
}

void LoudnessMeter::add(const int16_t* interleaved, std::size_t frames) {
    if (!state_ || frames == 0) return;
    ebur128_add_frames_short(state_->st, interleaved, frames);
    frames_ += frames;
}

LoudnessMeasure LoudnessMeter::result() const {
    LoudnessMeasure m;
    m.seconds = double(frames_) / double(rate_);
    if (!state_) return m;
    double lufs = 0.0;
    if (ebur128_loudness_global(state_->st, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs))
        m.lufs = lufs;
    if (truePeak_) {
        double peak = 0.0;
        for (int c = 0; c < channels_; ++c) {
            double p = 0.0;
            if (ebur128_true_peak(state_->st, static_cast<unsigned>(c), &p) == EBUR128_SUCCESS)
                peak = std::max(peak, p);
        }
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
