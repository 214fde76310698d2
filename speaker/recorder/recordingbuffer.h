#pragma once
// The recording held in memory: a 44-byte WAV header and the captured samples (44.1 kHz,
// stereo, 16-bit). The capture thread appends; the owner reads only after the capture has
// stopped. Appending never moves what was recorded (blocks of 1 MiB), and the length is
// bounded: past the bound the capture is told to end and what was recorded is kept.

#include <QByteArray>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace recorder {

class RecordingBuffer {
public:
    static constexpr int kHeaderBytes = 44;
    static constexpr qint64 kBytesPerSecond = 176400;
    // One hour: about 635 MB of memory, which an ordinary PC can hold beside the program; far
    // below the 4 GB that the header's size fields can describe.
    static constexpr qint64 kDefaultLimitSeconds = 3600;

    explicit RecordingBuffer(qint64 limitBytes = kDefaultLimitSeconds * kBytesPerSecond);

    // The header of a file with `dataBytes` of samples.
    static QByteArray header(quint32 dataBytes);

    // Empties the buffer for a new recording (before the capture starts).
    void clear();
    // From the capture thread: false once the bound is reached (the capture should end).
    bool append(const qint16* samples, std::size_t frames);

    qint64 dataBytes() const { return bytes_.load(); }
    bool full() const { return full_.load(); }
    qint64 limitBytes() const { return limit_; }

    // The complete WAV file: the header with both size fields filled in (file size − 8 and
    // file size − 44), then the samples. The blocks are released as they are copied.
    QByteArray takeWav();

private:
    static constexpr std::size_t kBlock = 1 << 20;

    const qint64 limit_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t usedInLast_ = kBlock;
    std::atomic<qint64> bytes_{0};
    std::atomic<bool> full_{false};
};

}  // namespace recorder
