/*
 * Implements the stream side of the audio engine and the list of capture inputs. Each open builds
 * a Stream, primes its first block, registers it with mixer_ and stores it in streams_ under a new
 * handle. The other calls look handles up with find() and act on the shared Stream, calling wake()
 * when the decoding side has new work. A released stream leaves the mixer through retire(), which
 * keeps the epoch mixer_.remove() returns. reap() frees it once mixer_.safeAfter() reports that
 * epoch, and snapshot() reaps before listing the live and fading streams.
 */
#include "platform/audio/enginecore.h"

#include "common/safeopen.h"

#include <algorithm>
#include <cmath>

namespace platform::audio {

namespace {
// A file on a slow or vanished network folder may take this long to open and start decoding
// before it counts as unplayable; the caller (often the user-interface thread) waits no longer.
constexpr std::chrono::milliseconds kOpenTimeLimit{3000};
}  // namespace

AudioHandle EngineCore::openFile(const QString& path) {
    sync();
    if (!outputAvailable()) return 0;
    // Opening and the first decode touch the disk: done on a thread of their own.
    auto primed = common::runWithTimeLimit<std::shared_ptr<Stream>>(
        [path]() -> std::shared_ptr<Stream> {
            SourceFormat format;
            auto source = openSoundFile(path, format);
            return source ? prime(std::move(source), format) : nullptr;
        },
        kOpenTimeLimit);
    // Gives 0 when no result came within kOpenTimeLimit or when opening or priming failed.
    return primed && *primed ? add(std::move(*primed)) : 0;
}

AudioHandle EngineCore::openMemory(const QByteArray& file) {
    sync();
    if (!outputAvailable()) return 0;
    SourceFormat format;
    auto source = openSoundMemory(file, format);
    // Memory is opened and primed on the calling thread, with no time limit.
    return source ? add(std::move(source), format) : 0;
}

AudioHandle EngineCore::openPush(int rate, int channels) {
    sync();
    // Accepts 1 to 384000 Hz and 1 to kMaxChannels channels; anything else gives 0.
    if (!outputAvailable() || rate < 1 || rate > 384000 || channels < 1 || channels > kMaxChannels)
        return 0;
    // prime() skips the first-block check for a push stream, since it holds no samples yet.
    return add(std::make_unique<PushSource>(channels), SourceFormat{rate, channels, 0});
}

std::shared_ptr<Stream> EngineCore::prime(std::unique_ptr<Source> source,
                                          const SourceFormat& format) {
    const bool push = source->isPush();
    auto stream = std::make_shared<Stream>(std::move(source), format, kRingBlocks);
    // A file counts as playable only when its first block decodes to real samples; this also
    // primes the stream so that it starts at once.
    if (!push && (!stream->decodeAhead(1) || !stream->hasQueuedAudio())) return nullptr;
    return stream;
}

AudioHandle EngineCore::add(std::unique_ptr<Source> source, const SourceFormat& format) {
    auto stream = prime(std::move(source), format);
    return stream ? add(std::move(stream)) : 0;
}

AudioHandle EngineCore::add(std::shared_ptr<Stream> stream) {
    AudioHandle h;
    {
        std::lock_guard lock(mutex_);
        // If the mixer refuses the stream, nothing is stored and 0 is returned.
        if (!mixer_.add(stream.get())) return 0;
        while (next_ < kFirstHandle || streams_.contains(next_)) ++next_;
        // The loop skips values below kFirstHandle and handles still in use. After the counter
        // wraps to 0 the next handle is 45, and a live handle is never given twice.
        h = next_++;
        streams_.emplace(h, std::move(stream));
    }
    wake();  // the decoding side fills the new stream's idle allowance
    return h;
}

std::shared_ptr<Stream> EngineCore::find(AudioHandle h) const {
    // Handles below kFirstHandle are rejected before the lock. The returned shared_ptr keeps the
    // stream alive for the caller even if it is released meanwhile.
    if (h < kFirstHandle) return nullptr;
    std::lock_guard lock(mutex_);
    auto it = streams_.find(h);
    return it == streams_.end() ? nullptr : it->second;
}

bool EngineCore::appendPush(AudioHandle h, const qint16* samples, std::size_t frames) {
    sync();
    auto s = find(h);
    // A null sample pointer is accepted only with zero frames.
    if (!s || !s->push() || (frames > 0 && !samples)) return false;
    const bool ok = s->push()->append(samples, frames);
    wake();
    return ok;
}

bool EngineCore::finishPush(AudioHandle h) {
    sync();
    auto s = find(h);
    if (!s || !s->push()) return false;
    s->push()->finish();
    wake();
    return true;
}

bool EngineCore::release(AudioHandle h) {
    sync();
    if (h < kFirstHandle) return false;
    std::lock_guard lock(mutex_);
    auto it = streams_.find(h);
    if (it == streams_.end()) return false;
    // Halted and retired before the map entry is erased, so the stream lives until the mixer is
    // past it.
    it->second->halt(PlayState::Stopped);
    retire(std::move(it->second));
    streams_.erase(it);
    return true;
}

bool EngineCore::releaseFaded(AudioHandle h, int ms) {
    sync();
    if (h < kFirstHandle) return false;
    {
        std::lock_guard lock(mutex_);
        auto it = streams_.find(h);
        if (it == streams_.end()) return false;
        // A playing stream with a positive fade time moves to fading_, and its handle is gone at
        // once. Otherwise release() runs once this scope has let go of the lock, which release()
        // takes again.
        if (ms > 0 && it->second->state() == PlayState::Playing) {
            it->second->fadeOut(ms);
            fading_.push_back(std::move(it->second));
            streams_.erase(it);
            return true;
        }
    }
    return release(h);
}

void EngineCore::retire(std::shared_ptr<Stream> stream) const {
    // Callers hold mutex_ here: release(), releaseAll() and reap().
    const quint64 epoch = mixer_.remove(stream.get());
    retired_.emplace_back(std::move(stream), epoch);
}

void EngineCore::releaseAll() {
    // Handles are gathered under the lock and released after it, because release() locks itself.
    // Fading streams have no handle and are retired directly.
    std::vector<AudioHandle> handles;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [h, s] : streams_) handles.push_back(h);
        for (auto& s : fading_) {
            s->halt(PlayState::Stopped);
            retire(std::move(s));
        }
        fading_.clear();
    }
    for (AudioHandle h : handles) release(h);
}

bool EngineCore::play(AudioHandle h) {
    sync();
    auto s = find(h);
    if (!s) return false;
    bool ok;
    {
        std::lock_guard lock(mutex_);
        ok = s->play();
    }
    wake();
    return ok;
}

bool EngineCore::stop(AudioHandle h) {
    sync();
    auto s = find(h);
    if (!s) return false;
    std::lock_guard lock(mutex_);
    s->halt(PlayState::Stopped);
    return true;
}

bool EngineCore::pause(AudioHandle h) {
    sync();
    auto s = find(h);
    if (!s) return false;
    std::lock_guard lock(mutex_);
    // Only a playing stream pauses; a stopped or ended one stays stopped.
    if (s->state() == PlayState::Playing) s->halt(PlayState::Paused);
    return true;
}

AudioEngine::State EngineCore::state(AudioHandle h) const {
    sync();
    auto s = find(h);
    // An unknown or released handle reports Stopped.
    if (!s) return State::Stopped;
    switch (s->state()) {
        case PlayState::Playing:
            return State::Playing;
        case PlayState::Paused:
            return State::Paused;
        case PlayState::Stopped:
            break;
    }
    return State::Stopped;
}

bool EngineCore::setVolume(AudioHandle h, float volume) {
    sync();
    auto s = find(h);
    if (!s || std::isnan(volume)) return false;
    // NaN is refused; other values are clamped, so 1.5 sets 1.0 and -2 sets 0.
    s->setVolume(std::clamp(volume, 0.0f, 1.0f));
    return true;
}

float EngineCore::volume(AudioHandle h) const {
    sync();
    auto s = find(h);
    return s ? s->volume() : -1.0f;
}

bool EngineCore::setGain(AudioHandle h, float gain) {
    sync();
    auto s = find(h);
    // The gain must be finite and not negative. There is no upper bound, so 2.0 doubles the level.
    if (!s || !std::isfinite(gain) || gain < 0.0f) return false;
    s->setGain(gain);
    return true;
}

float EngineCore::gain(AudioHandle h) const {
    sync();
    auto s = find(h);
    return s ? s->gain() : -1.0f;
}

qint64 EngineCore::length(AudioHandle h) const {
    sync();
    auto s = find(h);
    if (!s) return -1;
    // A push stream counts the frames appended so far, a file its total frames, each times
    // frameBytes().
    return (s->push() ? s->push()->appendedFrames() : s->frames) * frameBytes(*s);
}

qint64 EngineCore::position(AudioHandle h) const {
    sync();
    auto s = find(h);
    return s ? s->position() * frameBytes(*s) : -1;
}

bool EngineCore::setPosition(AudioHandle h, qint64 bytes) {
    sync();
    auto s = find(h);
    if (!s || bytes < 0) return false;
    bool ok;
    {
        std::lock_guard lock(mutex_);
        // The offset is cut to a whole frame: with 4-byte frames, 4002 bytes seeks to frame 1000.
        // wake() then lets the decoding side refill from there.
        ok = s->seek(bytes / frameBytes(*s));
    }
    wake();
    return ok;
}

double EngineCore::bytesToSeconds(AudioHandle h, qint64 bytes) const {
    auto s = find(h);
    if (!s) return -1.0;
    // Example with 4-byte frames at 44100 Hz: 176400 bytes give 1.0 s.
    return double(bytes) / (double(s->rate) * double(frameBytes(*s)));
}

qint64 EngineCore::secondsToBytes(AudioHandle h, double seconds) const {
    auto s = find(h);
    if (!s || std::isnan(seconds)) return -1;
    // Negative seconds count as 0 and part frames are dropped: 1.5 s at 44100 Hz is 66150 frames.
    // The 9.0e15 cap keeps the cast within qint64, even for infinite input.
    const double frames = std::floor(std::max(seconds, 0.0) * s->rate);
    return static_cast<qint64>(std::min(frames, 9.0e15)) * frameBytes(*s);
}

std::vector<std::shared_ptr<Stream>> EngineCore::snapshot() const {
    // Reaps first, so each decoding pass also frees streams the mixer has left. Fading streams are
    // listed too, so they stay fed until their fade ends.
    reap();
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Stream>> out;
    out.reserve(streams_.size() + fading_.size());
    for (const auto& [h, s] : streams_) out.push_back(s);
    out.insert(out.end(), fading_.begin(), fading_.end());
    return out;
}

void EngineCore::reap() const {
    // Declared before the lock guard, so these streams are destroyed only after it unlocks.
    std::vector<std::shared_ptr<Stream>> dead;  // destroyed outside the lock
    std::lock_guard lock(mutex_);
    // A fade ends with the stream stopped by the mixer.
    auto faded = std::partition(fading_.begin(), fading_.end(),
                                [](const auto& s) { return s->state() == PlayState::Playing; });
    // The partition keeps still-playing fading streams in front; the rest, stopped by their fade,
    // are retired.
    for (auto it = faded; it != fading_.end(); ++it) retire(std::move(*it));
    fading_.erase(faded, fading_.end());
    auto keep = std::partition(retired_.begin(), retired_.end(),
                               [&](const auto& r) { return !mixer_.safeAfter(r.second); });
    // Streams whose epoch the mixer is past move into dead; the others wait for a later reap().
    for (auto it = keep; it != retired_.end(); ++it) dead.push_back(std::move(it->first));
    retired_.erase(keep, retired_.end());
}

// ---- capture inputs ----

void CaptureInputs::setAvailable(std::vector<Input> inputs, const QString& preferredId) {
    std::lock_guard lock(mutex_);
    inputs_ = std::move(inputs);
    // The program's own output is always inserted as the first entry.
    inputs_.insert(inputs_.begin(),
                   {QString::fromLatin1(kOwnOutputId), QStringLiteral("Program output")});
    known_ = true;
    const bool present = std::any_of(inputs_.begin(), inputs_.end(),
                                     [&](const Input& i) { return i.id == selected_; });
    // The selection follows preferredId until setOn() records a choice, and falls back to it if
    // the chosen input has disappeared. A choice of none stays none.
    if (!chosen_ || (!selected_.isEmpty() && !present)) selected_ = preferredId;
}

std::vector<AudioEngine::CaptureInput> CaptureInputs::list() const {
    std::lock_guard lock(mutex_);
    std::vector<AudioEngine::CaptureInput> out;
    for (const Input& i : inputs_)
        out.push_back({i.name, i.id == selected_, i.id == QLatin1String(kOwnOutputId)});
    return out;
}

bool CaptureInputs::setOn(int index, bool on) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(inputs_.size())) return false;
    const QString& id = inputs_[static_cast<std::size_t>(index)].id;
    // Turning an input on replaces the selection, so at most one is on. Turning one off clears the
    // selection only if it was that input. Either way chosen_ is set, so later device lists keep
    // the choice.
    if (on) {
        selected_ = id;
    } else if (selected_ == id) {
        selected_.clear();
    }
    chosen_ = true;
    return true;
}

bool CaptureInputs::setLevel(int index, float level) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(inputs_.size()) || std::isnan(level)) return false;
    // Levels are stored by id, so they survive a reordered input list.
    levels_[inputs_[static_cast<std::size_t>(index)].id] = std::clamp(level, 0.0f, 1.0f);
    return true;
}

QString CaptureInputs::selectedId() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

float CaptureInputs::selectedLevel() const {
    std::lock_guard lock(mutex_);
    auto it = levels_.find(selected_);
    // An input without a stored level captures at 1.
    return it == levels_.end() ? 1.0f : it->second;
}

bool CaptureInputs::known() const {
    std::lock_guard lock(mutex_);
    return known_;
}

}  // namespace platform::audio
