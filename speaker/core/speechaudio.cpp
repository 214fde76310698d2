/*
 * Plays synthesised speech on the audio engine, one push stream per utterance id. An id is queued
 * (taking a clock hold), begun (a stream opened), fed by write, then ended; with a target set, its
 * samples are also metered and the stream starts only at end, with a gain from that measurement.
 * discard drops utterances from an id on, and waitPlayed waits for synthesis in real time, then
 * for playback on the clock. All state sits under one mutex.
 */
#include "speaker/core/speechaudio.h"

#include "platform/clock/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace core {

AudioSpeechOutput::AudioSpeechOutput(platform::AudioEngine& audio, platform::Clock& clock)
    : audio_(audio), clock_(clock) {}

AudioSpeechOutput::~AudioSpeechOutput() {
    std::lock_guard lk(mutex_);
    for (auto& [id, u] : utterances_) {
        releaseHold(u);
        if (u.stream) audio_.release(u.stream);
    }
}

void AudioSpeechOutput::releaseHold(Utterance& u) {
    // The held flag makes each utterance give back its one hold exactly once, whether it ends, is
    // discarded or is destroyed.
    if (!u.held) return;
    u.held = false;
    clock_.release();
}

void AudioSpeechOutput::queued(uint64_t id) {
    std::lock_guard lk(mutex_);
    Utterance& u = utterances_[id];
    if (!u.held) {
        u.held = true;
        clock_.hold();
    }
}

void AudioSpeechOutput::setTarget(std::optional<double> lufs) {
    std::lock_guard lk(mutex_);
    target_ = lufs;
    // Without a target the remembered voice gain no longer applies, so a later target starts with
    // no gain.
    if (!lufs) lastGain_.reset();
}

void AudioSpeechOutput::utteranceVolume(int percent) {
    std::lock_guard lk(mutex_);
    nextVolume_ = percent;
}

std::optional<double> AudioSpeechOutput::normalisingGainDb() const {
    std::lock_guard lk(mutex_);
    // None while a target is set but no utterance has yet been long and loud enough to measure.
    if (!target_) return 0.0;
    return lastGain_;
}

void AudioSpeechOutput::begin(uint64_t id) {
    std::lock_guard lk(mutex_);
    current_ = id;
    Utterance& u = utterances_[id];
    if (u.dropped) return;
    u.volume = nextVolume_;
    // Mono at the speech rate; when the engine gives no stream, write and end skip this
    // utterance's audio.
    u.stream = audio_.openPush(platform::kSpeechSampleRate, 1);
    if (!u.stream) return;
    if (target_) {
        // Synthesis runs far ahead of real time: the utterance starts when it is complete.
        u.meter = std::make_unique<platform::LoudnessMeter>(platform::kSpeechSampleRate, 1);
    } else {
        audio_.play(u.stream);
    }
}

void AudioSpeechOutput::startMeasured(Utterance& u) {
    const platform::LoudnessMeasure m = u.meter->result();
    u.meter.reset();
    // A volume of 0 would make log10 infinite, so such an utterance plays with no gain set.
    if (target_ && u.volume > 0) {
        // The volume (of the reading, or a volume mark) lowers the speech on purpose: the
        // target is lowered with it, so the gain is that of the voice at full volume.
        const double volumeDb = 20.0 * std::log10(u.volume / 100.0);
        double gain = lastGain_.value_or(0.0);
        if (!m.tooShort() && !m.silent()) {
            gain = platform::normalisingGainDb(m, *target_ + volumeDb);
            lastGain_ = gain;
        } else if (std::isfinite(m.truePeak)) {
            // Too short to measure: the voice's last gain, under the same peak ceiling.
            gain = std::min(gain, platform::kPeakCeilingDbtp - m.truePeak);
        }
        audio_.setGain(u.stream, platform::dbToLinear(gain));
    }
    audio_.play(u.stream);
}

void AudioSpeechOutput::write(const int16_t* samples, size_t count) {
    platform::AudioHandle stream = 0;
    {
        std::lock_guard lk(mutex_);
        auto it = utterances_.find(current_);
        if (it == utterances_.end() || it->second.dropped) return;
        stream = it->second.stream;
        if (it->second.meter) it->second.meter->add(samples, count);
    }
    // The handle is copied under the lock and pushed outside it.
    if (stream) audio_.appendPush(stream, samples, count);
}

void AudioSpeechOutput::end(uint64_t id) {
    std::lock_guard lk(mutex_);
    auto it = utterances_.find(id);
    if (it == utterances_.end()) return;
    Utterance& u = it->second;
    if (u.stream) audio_.finishPush(u.stream);
    if (u.stream && u.meter) startMeasured(u);
    u.synthesized = true;
    releaseHold(u);
    cv_.notify_all();
}

void AudioSpeechOutput::discard(uint64_t fromId) {
    std::lock_guard lk(mutex_);
    for (auto& [id, u] : utterances_) {
        if (id < fromId) continue;
        u.dropped = true;
        releaseHold(u);
        if (u.stream) {
            audio_.release(u.stream);
            u.stream = 0;
        }
    }
    cv_.notify_all();
}

bool AudioSpeechOutput::waitPlayed(uint64_t id, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    platform::AudioHandle stream = 0;
    {
        // Synthesis takes real time but no virtual time: wait for it without the clock.
        std::unique_lock lk(mutex_);
        auto ready = [&] {
            auto it = utterances_.find(id);
            return it == utterances_.end() || it->second.synthesized || it->second.dropped;
        };
        if (timeoutMs < 0) {
            cv_.wait(lk, ready);
        } else if (!cv_.wait_until(lk, deadline, ready)) {
            return false;
        }
        auto it = utterances_.find(id);
        if (it == utterances_.end() || it->second.dropped) {
            // A dropped or unknown utterance counts as played: its entry is erased and the wait
            // succeeds.
            if (it != utterances_.end()) utterances_.erase(it);
            return true;
        }
        stream = it->second.stream;
    }
    // Then the sound plays out on the clock.
    auto played = [&] {
        std::lock_guard lk(mutex_);
        auto it = utterances_.find(id);
        return it == utterances_.end() || it->second.dropped || !it->second.stream ||
               audio_.state(stream) == platform::AudioEngine::State::Stopped;
    };
    bool done = true;
    if (timeoutMs < 0) {
        // A negative timeout waits without end, in 60-second clock waits repeated until the sound
        // stops.
        while (!clock_.waitFor(60000, played)) {
        }
    } else {
        // timeoutMs is spent again here, so the synthesis wait and the playback wait each get the
        // full amount.
        done = clock_.waitFor(timeoutMs, played);  // the time of the clock the sound plays on
    }
    // On a timeout the entry stays, so a later waitPlayed for the same id can go on waiting.
    if (done) {
        std::lock_guard lk(mutex_);
        auto it = utterances_.find(id);
        if (it != utterances_.end()) {
            if (it->second.stream) audio_.release(it->second.stream);
            utterances_.erase(it);
        }
    }
    return done;
}

}  // namespace core
