#include "platform/audio/decoder.h"

#include <pthread.h>

#include <chrono>

namespace platform::audio {
namespace {
// Streams that do not play keep only a little decoded, so that opening many files (the
// unplayable-file check) stays cheap while a later play still starts at once.
constexpr int kIdleBlocks = 4;
// Blocks per stream and pass, so that one long decode does not starve the others.
constexpr int kBlocksPerPass = 8;
// How often a playing stream is topped up: its ring holds about 1.5 s (at 44.1 kHz).
constexpr std::chrono::milliseconds kTopUp{100};
}  // namespace

Decoder::Decoder(Snapshot snapshot) : snapshot_(std::move(snapshot)), thread_([this] { run(); }) {}

Decoder::~Decoder() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void Decoder::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_all();
}

void Decoder::run() {
    pthread_setname_np(pthread_self(), "decoder");
    for (;;) {
        bool busy = false;
        bool draining = false;  // a stream plays: the audio callback takes what we decoded
        {
            auto streams = snapshot_();
            for (const auto& s : streams) {
                const bool playing = s->state() == PlayState::Playing;
                draining |= playing;
                // Reads up to kBlocksPerPass more, never beyond the ring or the idle allowance.
                const int want = playing ? s->capacity() : kIdleBlocks;
                busy |= s->decodeAhead(want, kBlocksPerPass);
            }
        }
        std::unique_lock lock(mutex_);
        if (stop_) return;
        // A stream only starts to play, and new work only comes, through wake(): with nothing
        // playing there is nothing to look at until then.
        if (!busy && draining)
            cv_.wait_for(lock, kTopUp, [&] { return stop_ || woken_; });
        else if (!busy)
            cv_.wait(lock, [&] { return stop_ || woken_; });
        woken_ = false;
        if (stop_) return;
    }
}

}  // namespace platform::audio
