/*
 * Opens sound files from disk or from a memory buffer through libsndfile and wraps each in a
 * Source that yields interleaved float frames; it also implements the push source that a producer
 * fills with 16-bit PCM. Both open paths hold the shared sndfile open lock around the open call
 * and reject formats outside the accepted channel, rate and length ranges. On success they report
 * the format and hand the decoder, together with its backing descriptor or buffer, to an
 * SndSource. PushSource keeps a queue of copied blocks under one mutex, and the decoding side
 * drains it through read.
 */
#include "platform/audio/source.h"

#include "common/safeopen.h"
#include "common/sndfilelock.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace platform::audio {
namespace {

// Upper bound on the sample rate that acceptable() lets through; files above it are refused.
constexpr int kMaxRate = 384000;

struct SndCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndPtr = std::unique_ptr<SNDFILE, SndCloser>;

// A complete sound file in memory, read through libsndfile's virtual I/O.
struct MemoryFile {
    QByteArray data;
    sf_count_t pos = 0;
    // The callbacks are static and get this object as the user pointer given to sf_open_virtual,
    // so the MemoryFile must keep one address while the decoder is open, which is why it lives
    // behind a unique_ptr.
    SF_VIRTUAL_IO io{&length, &seek, &read, &write, &tell};

    static sf_count_t length(void* user) { return static_cast<MemoryFile*>(user)->data.size(); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        auto* m = static_cast<MemoryFile*>(user);
        // Relative to the start, the current position or the end, as with fseek: with size 1000
        // and pos 400, SEEK_CUR by -100 lands at 300. A target before 0 or past the end returns -1
        // and leaves pos unchanged.
        sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->data.size();
        sf_count_t to = base + offset;
        if (to < 0 || to > m->data.size()) return -1;
        m->pos = to;
        return m->pos;
    }
    static sf_count_t read(void* ptr, sf_count_t count, void* user) {
        auto* m = static_cast<MemoryFile*>(user);
        // Copies whatever remains, up to count: with 1000 bytes, pos 900 and count 256 it copies
        // 100, and at the end it copies 0.
        sf_count_t n = std::clamp<sf_count_t>(m->data.size() - m->pos, 0, count);
        std::memcpy(ptr, m->data.constData() + m->pos, static_cast<std::size_t>(n));
        m->pos += n;
        return n;
    }
    // Opened read-only, so writes report nothing written.
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user) { return static_cast<MemoryFile*>(user)->pos; }
};

class SndSource final : public Source {
public:
    SndSource(SndPtr file, std::unique_ptr<MemoryFile> memory, common::UniqueFd fd = {})
        : fd_(std::move(fd)), memory_(std::move(memory)), file_(std::move(file)) {}
    long read(float* dst, long frames) override {
        sf_count_t n = sf_readf_float(file_.get(), dst, frames);
        return n > 0 ? static_cast<long>(n) : 0;  // a read error ends the stream
    }
    // Returns false when libsndfile rejects the seek; Stream::decodeAhead then treats the source
    // as ended.
    bool seek(qint64 frame) override { return sf_seek(file_.get(), frame, SEEK_SET) >= 0; }

private:
    common::UniqueFd fd_;                 // outlives file_, which reads from it
    std::unique_ptr<MemoryFile> memory_;  // outlives file_, which reads through it
    // Declared last so it is destroyed first, closing the decoder before the descriptor or buffer
    // it reads from.
    SndPtr file_;
};

// Refuses headers with no channels, more than kMaxChannels, a rate outside 1 to kMaxRate, or no
// frames, so a Stream never gets a zero rate, an empty file or more channels than its per-frame
// buffers hold.
bool acceptable(const SF_INFO& info) {
    return info.channels >= 1 && info.channels <= kMaxChannels && info.samplerate >= 1 &&
           info.samplerate <= kMaxRate && info.frames > 0;
}

}  // namespace

std::unique_ptr<Source> openSoundFile(const QString& path, SourceFormat& format) {
    // Only a regular file: a pipe or a device in its place would block the open for good.
    common::UniqueFd fd = common::openRegularForRead(path);
    if (!fd) return nullptr;
    SF_INFO info{};
    // The descriptor stays ours (closed after the file), whatever libsndfile does on failure.
    SndPtr file;
    {
        const auto lock = common::lockSndfileOpen();
        // SF_FALSE keeps libsndfile from closing the descriptor, so fd_ in SndSource remains its
        // only owner.
        file.reset(sf_open_fd(fd.get(), SFM_READ, &info, SF_FALSE));
    }
    // On this early return the locals unwind in reverse order, so file is closed before fd.
    if (!file || !acceptable(info)) return nullptr;
    // format is written only on success; on failure the caller's value is left as it was.
    format = {info.samplerate, info.channels, info.frames};
    return std::make_unique<SndSource>(std::move(file), nullptr, std::move(fd));
}

std::unique_ptr<Source> openSoundMemory(const QByteArray& data, SourceFormat& format) {
    // An empty buffer is refused before libsndfile sees it.
    if (data.isEmpty()) return nullptr;
    auto memory = std::make_unique<MemoryFile>();
    // The decoder reads memory's own QByteArray, so later changes to the caller's array do not
    // reach it.
    memory->data = data;
    SF_INFO info{};
    SndPtr file;
    {
        const auto lock = common::lockSndfileOpen();
        file.reset(sf_open_virtual(&memory->io, SFM_READ, &info, memory.get()));
    }
    if (!file || !acceptable(info)) return nullptr;
    format = {info.samplerate, info.channels, info.frames};
    return std::make_unique<SndSource>(std::move(file), std::move(memory));
}

// Converts queued 16-bit frames to floats by dividing by 32768, so -32768 becomes -1.0 and 16384
// becomes 0.5. It crosses block boundaries: with 2 channels (4 bytes a frame), a 300-frame request
// against blocks of 200 and 500 frames takes 200, pops the first, then takes 100 from the second,
// leaving offset_ at 400 bytes.
long PushSource::read(float* dst, long frames) {
    std::lock_guard lock(mutex_);
    const std::size_t frameBytes = sizeof(qint16) * static_cast<std::size_t>(channels_);
    long done = 0;
    while (done < frames && !queue_.empty()) {
        const QByteArray& front = queue_.front();
        // append sizes every block from a whole frame count, so offset_ stays a multiple of
        // frameBytes and no frame is split.
        std::size_t avail = (static_cast<std::size_t>(front.size()) - offset_) / frameBytes;
        std::size_t take = std::min<std::size_t>(avail, static_cast<std::size_t>(frames - done));
        const auto* src = reinterpret_cast<const qint16*>(front.constData() + offset_);
        for (std::size_t i = 0; i < take * static_cast<std::size_t>(channels_); ++i)
            dst[static_cast<std::size_t>(done * channels_) + i] = src[i] / 32768.0f;
        done += static_cast<long>(take);
        offset_ += take * frameBytes;
        if (offset_ >= static_cast<std::size_t>(front.size())) {
            queue_.pop_front();
            offset_ = 0;
        }
    }
    // Queued data is still returned after finish(); 0 comes only once the queue is drained and
    // finished_ is set, otherwise the reader is told to try again.
    if (done > 0) return done;
    return finished_ ? 0 : kNoDataYet;
}

bool PushSource::append(const qint16* samples, std::size_t frames) {
    if (frames == 0) return true;
    // The copy is made before taking the lock, so the reader waits only for the push.
    QByteArray block(
        reinterpret_cast<const char*>(samples),
        static_cast<qsizetype>(frames * sizeof(qint16) * static_cast<std::size_t>(channels_)));
    std::lock_guard lock(mutex_);
    // After finish() nothing more is accepted, and false tells the producer so.
    if (finished_) return false;
    queue_.push_back(std::move(block));
    // Counts accepted frames only; frames already read are not subtracted.
    appended_ += static_cast<qint64>(frames);
    return true;
}

void PushSource::finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
}

qint64 PushSource::appendedFrames() const {
    std::lock_guard lock(mutex_);
    return appended_;
}

}  // namespace platform::audio
