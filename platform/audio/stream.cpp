/*
 * Turns a Source into a single-producer, single-consumer ring of fixed-size blocks: decodeAhead
 * fills blocks on the decoding side, and mixInto drains them through fetch, resampling to the
 * output rate and adding into a stereo buffer. Play, halt, seek and the seek generation share one
 * atomic control word. Each seek bumps the generation, and every block, the decoder, the mixer and
 * the published position compare their own generation with it, so stale audio is skipped without
 * locking. Free-running read_ and write_ counters pick slots through mask_.
 */
#include "platform/audio/stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::audio {

Stream::Stream(std::unique_ptr<Source> source, const SourceFormat& format, int ringBlocks)
    : rate(format.rate),
      channels(format.channels),
      frames(format.frames),
      source_(std::move(source)),
      mask_(std::bit_ceil(static_cast<quint32>(std::max(ringBlocks, 2))) - 1) {
    // Kept so play and seek can refuse to rewind or reposition a push stream.
    if (source_->isPush()) push_ = static_cast<PushSource*>(source_.get());
    blocks_.resize(mask_ + 1);
    // One contiguous sample area of kBlockFrames interleaved frames per slot, indexed by the same
    // slot number as blocks_.
    samples_.resize(static_cast<std::size_t>(mask_ + 1) * kBlockFrames *
                    static_cast<std::size_t>(channels));
}

PlayState Stream::state() const {
    return stateOf(control_.load(std::memory_order_acquire));
}

bool Stream::ended() const {
    // A seek moves the generation on, so a stream that reached its end stops counting as ended
    // once it is repositioned.
    return endedGen_.load(std::memory_order_acquire) ==
           genOf(control_.load(std::memory_order_acquire));
}

bool Stream::play() {
    if (ended()) {
        // A push stream cannot rewind, so once ended it stays ended; a file restarts from frame 0.
        if (push_) return false;
        if (!seek(0)) return false;
    }
    quint64 w = control_.load(std::memory_order_acquire);
    // Retries until the state is set without losing a generation that a concurrent seek bumped.
    while (!control_.compare_exchange_weak(w, word(genOf(w), PlayState::Playing))) {
    }
    return true;
}

void Stream::halt(PlayState to) {
    quint64 w = control_.load(std::memory_order_acquire);
    // Stops at once when the state is already `to`, leaving the word untouched.
    while (stateOf(w) != to && !control_.compare_exchange_weak(w, word(genOf(w), to))) {
    }
}

bool Stream::seek(qint64 frame) {
    // frame may equal frames, which positions at the end and queues the end marker on the next
    // decode.
    if (push_ || frame < 0 || frame > frames) return false;
    // Stored before the generation changes, so whoever sees the new generation reads this target.
    seekTarget_.store(frame, std::memory_order_release);
    quint64 w = control_.load(std::memory_order_acquire);
    while (!control_.compare_exchange_weak(w, word(genOf(w) + 1, stateOf(w)))) {
    }
    return true;
}

qint64 Stream::position() const {
    quint32 gen = genOf(control_.load(std::memory_order_acquire));
    // Until the mixer has taken a frame of the current generation, the requested seek target is
    // reported as the position.
    if (posGen_.load(std::memory_order_acquire) != gen)
        return seekTarget_.load(std::memory_order_acquire);
    return pos_.load(std::memory_order_acquire);
}

bool Stream::decodeAhead(int maxQueued, int maxNew) {
    const quint32 gen = genOf(control_.load(std::memory_order_acquire));
    // Only the decoder touches decGen_, cursor_ and eofSent_; on a new generation it repositions
    // the source once and restarts end detection.
    if (gen != decGen_) {
        const qint64 target = seekTarget_.load(std::memory_order_acquire);
        decGen_ = gen;
        eofSent_ = false;
        // A source that cannot seek there (deleted or damaged file) simply ends.
        cursor_ = source_->seek(target) ? target : frames;
    }
    // Once the end marker is queued, nothing more is decoded until the next seek.
    if (eofSent_) return false;
    const quint32 limit = static_cast<quint32>(std::clamp(maxQueued, 1, capacity()));
    bool produced = false;
    for (int n = 0; n < maxNew; ++n) {
        const quint32 w = write_.load(std::memory_order_relaxed);
        // Acquiring read_ ensures the mixer is done with this slot before it is overwritten; the
        // queue counts as full at limit blocks.
        if (w - read_.load(std::memory_order_acquire) >= limit) break;
        Block& b = blocks_[w & mask_];
        float* dst =
            samples_.data() + static_cast<std::size_t>(w & mask_) * kBlockFrames * channels;
        long got = source_->read(dst, kBlockFrames);
        // No block is published, so the mixer sees an empty ring rather than an end.
        if (got == Source::kNoDataYet) break;
        if (!push_ && cursor_ >= frames) got = 0;  // never past the nominal length
        // Caps a file at its header length: with frames 1000, cursor_ 900 and 256 frames read,
        // only 100 are queued and the next block is the end marker.
        if (!push_) got = static_cast<long>(std::min<qint64>(got, frames - cursor_));
        b.gen = gen;
        b.start = cursor_;
        b.frames = static_cast<int>(got);
        b.eof = got == 0;
        cursor_ += got;
        // The release store publishes the block's fields and samples to fetch.
        write_.store(w + 1, std::memory_order_release);
        produced = true;
        if (b.eof) {
            eofSent_ = true;
            break;
        }
    }
    return produced;
}

bool Stream::hasQueuedAudio() const {
    const quint32 r = read_.load(std::memory_order_acquire);
    if (r == write_.load(std::memory_order_acquire)) return false;
    const Block& b = blocks_[r & mask_];
    return !b.eof && b.frames > 0;
}

Stream::Fetch Stream::fetch(float* frame) {
    const quint32 gen = genOf(control_.load(std::memory_order_acquire));
    for (;;) {
        const quint32 r = read_.load(std::memory_order_relaxed);
        if (r == write_.load(std::memory_order_acquire)) return kNoData;
        const Block& b = blocks_[r & mask_];
        // Blocks from before the latest seek, and blocks already read through, are released
        // without delivering anything.
        if (b.gen != gen || (!b.eof && readOffset_ >= b.frames)) {
            readOffset_ = 0;
            read_.store(r + 1, std::memory_order_release);
            continue;
        }
        if (b.eof) {
            readOffset_ = 0;
            read_.store(r + 1, std::memory_order_release);
            // finishAt records the end for this generation and stops the stream if it is still
            // playing.
            finishAt(gen);
            return kEnd;
        }
        const float* src =
            samples_.data() +
            (static_cast<std::size_t>(r & mask_) * kBlockFrames + readOffset_) * channels;
        std::memcpy(frame, src, sizeof(float) * static_cast<std::size_t>(channels));
        ++readOffset_;
        // consumed_ is the frame after the one just delivered: the first frame of a block starting
        // at 512 sets it to 513.
        consumed_ = b.start + readOffset_;
        consumedGen_ = gen;
        // The block is released as soon as its last frame is copied, freeing the slot for the
        // decoder.
        if (readOffset_ >= b.frames) {
            readOffset_ = 0;
            read_.store(r + 1, std::memory_order_release);
        }
        return kFrame;
    }
}

void Stream::dropStale() {
    const quint32 gen = genOf(control_.load(std::memory_order_acquire));
    for (;;) {
        const quint32 r = read_.load(std::memory_order_relaxed);
        // Discards only leading blocks of older generations and stops at the first current one.
        if (r == write_.load(std::memory_order_acquire) || blocks_[r & mask_].gen == gen) return;
        readOffset_ = 0;
        read_.store(r + 1, std::memory_order_release);
    }
}

void Stream::finishAt(quint32 gen) {
    // A file that ends early (truncated, or cut short on disk) still reports its whole length,
    // so the caller's "position reached the length" test sees the end.
    consumed_ = push_ ? consumed_ : std::max(consumed_, frames);
    consumedGen_ = gen;
    endedGen_.store(gen, std::memory_order_release);
    quint64 expected = word(gen, PlayState::Playing);
    // Only a stream still Playing in this same generation becomes Stopped; after a seek or a pause
    // the exchange fails and that state is kept.
    control_.compare_exchange_strong(expected, word(gen, PlayState::Stopped));
}

namespace {

inline void addFrame(float* out, const float* f, int channels, float vol) {
    // Mono feeds both sides equally.
    float l = f[0], r = f[0];
    if (channels >= 2) r = f[1];
    if (channels >= 3) {  // fold the centre into both sides, drop the rest
        // 0.7071 is about 1/√2, splitting the centre's power evenly between the two sides.
        l += 0.7071f * f[2];
        r += 0.7071f * f[2];
    }
    // Adds rather than assigns, so several streams can mix into one stereo buffer.
    out[0] += l * vol;
    out[1] += r * vol;
}

}  // namespace

void Stream::mixInto(float* out, int n, int outRate) {
    const quint32 gen = genOf(control_.load(std::memory_order_acquire));
    if (gen != mixGen_) {  // after a seek the interpolation starts afresh
        mixGen_ = gen;
        filled_ = 0;
        frac_ = 0;
    }
    const float level =
        volume_.load(std::memory_order_relaxed) * gain_.load(std::memory_order_relaxed);
    // A fade request is taken once and ignored while a fade is running; its length is in output
    // frames, so 250 ms at 48000 Hz gives 12000, and never less than 1.
    if (const int ms = fadeRequestMs_.exchange(0, std::memory_order_acq_rel);
        ms > 0 && fadeTotal_ == 0)
        fadeTotal_ = fadeLeft_ = std::max(1, static_cast<int>(qint64(ms) * outRate / 1000));
    // The level of the next frame; during a fade it falls linearly to silence, then the
    // stream stops.
    const auto next = [&] {
        if (fadeTotal_ == 0) return level;
        // The first faded frame plays at full level and the last at level/fadeTotal_, falling by
        // one step each frame.
        return level * static_cast<float>(fadeLeft_--) / static_cast<float>(fadeTotal_);
    };
    const auto fadeDone = [&] {
        if (fadeTotal_ == 0 || fadeLeft_ > 0) return false;
        // Checked before each output frame, so the stream stops right after the fade's last frame
        // and the rest of out is left untouched.
        halt(PlayState::Stopped);
        return true;
    };
    float f[kMaxChannels];
    if (rate == outRate) {
        for (int i = 0; i < n && !fadeDone(); ++i) {
            // A missing frame or the end leaves the rest of out as it was.
            if (fetch(f) != kFrame) break;
            addFrame(out + 2 * i, f, channels, next());
        }
    } else {
        // Linear interpolation between source frames a_ and b_; frac_ is the distance from a_.
        const double step = double(rate) / outRate;
        const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(channels);
        for (int i = 0; i < n && !fadeDone(); ++i) {
            bool ready = true;
            while (ready && (filled_ < 2 || frac_ >= 1.0)) {
                // Once frac_ reaches 1, b_ becomes a_ and the next source frame is fetched into
                // b_: a frac_ of 1.3 becomes 0.3.
                if (filled_ == 2) {
                    std::memcpy(a_, b_, bytes);
                    filled_ = 1;
                    frac_ -= 1.0;
                } else {
                    ready = fetch(filled_ == 0 ? a_ : b_) == kFrame;
                    if (ready) ++filled_;
                }
            }
            // a_, b_, filled_ and frac_ are kept, so the next call resumes where this one stopped.
            if (!ready) break;
            const float t = static_cast<float>(frac_);
            for (int c = 0; c < channels; ++c) f[c] = a_[c] + (b_[c] - a_[c]) * t;
            addFrame(out + 2 * i, f, channels, next());
            frac_ += step;
        }
    }
    // Position is published only after a frame of the current generation has been fetched.
    if (consumedGen_ == gen) {
        pos_.store(consumed_, std::memory_order_release);
        posGen_.store(gen, std::memory_order_release);
    }
}

}  // namespace platform::audio
