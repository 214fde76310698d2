#include "platform/audio/loudness.h"

#include "platform/audio/source.h"
#include "platform/audio/truepeak.h"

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
    // libebur128's own true peak costs five times its loudness; ours gives the standard's
    // oversampling at a fraction of that.
    std::optional<TruePeakMeter> truePeak;
    std::vector<float> converted;  // 16-bit samples as the true peak takes them
};

LoudnessMeter::LoudnessMeter(int rate, int channels, bool truePeak)
    : rate_(rate), channels_(channels) {
    if (rate < 1 || channels < 1) return;
    ebur128_state* st = ebur128_init(static_cast<unsigned>(channels),
                                     static_cast<unsigned long>(rate), EBUR128_MODE_I);
    if (!st) return;
    // The mixer puts a mono sound on both loudspeakers.
    if (channels == 1) ebur128_set_channel(st, 0, EBUR128_DUAL_MONO);
    state_ = new State{st, std::nullopt, {}};
    if (truePeak) state_->truePeak.emplace(channels);
}

LoudnessMeter::~LoudnessMeter() {
    if (!state_) return;
    ebur128_destroy(&state_->st);
    delete state_;
}

void LoudnessMeter::add(const float* interleaved, std::size_t frames) {
    if (!state_ || frames == 0) return;
    ebur128_add_frames_float(state_->st, interleaved, frames);
    if (state_->truePeak) state_->truePeak->add(interleaved, frames);
    frames_ += frames;
}

void LoudnessMeter::add(const int16_t* interleaved, std::size_t frames) {
    if (!state_ || frames == 0) return;
    ebur128_add_frames_short(state_->st, interleaved, frames);
    if (state_->truePeak) {
        std::vector<float>& f = state_->converted;
        f.resize(frames * static_cast<std::size_t>(channels_));
        // The scale libebur128 uses for 16-bit samples.
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = interleaved[i] / 32768.0f;
        state_->truePeak->add(f.data(), frames);
    }
    frames_ += frames;
}

LoudnessMeasure LoudnessMeter::result() const {
    LoudnessMeasure m;
    m.seconds = double(frames_) / double(rate_);
    if (!state_) return m;
    double lufs = 0.0;
    if (ebur128_loudness_global(state_->st, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs))
        m.lufs = lufs;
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
