#pragma once
// The recording held in memory: a 44-byte WAV header and the captured samples (44.1 kHz,
// stereo, 16-bit). The capture thread appends; the owner reads only after the capture has
// stopped. The length is bounded: past the bound the capture is told to end and what was
// recorded is kept. The file grows in one array with room for the whole bound, reserved when
// the recording starts (address space: pages are taken only as samples arrive), so appending
// never moves what was recorded and the finished file is handed over without a copy.

#include <QByteArray>

#include <atomic>
#include <cstddef>
#include <mutex>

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

    // Empties the buffer and makes room for a new recording (before the capture starts); false
    // when the memory cannot be had.
    bool prepare();
    // Empties the buffer and gives its memory back.
    void clear();
    // From the capture thread: false once the bound is reached or the file has been taken (the
    // capture should end).
    bool append(const qint16* samples, std::size_t frames);

    qint64 dataBytes() const { return bytes_.load(); }
    bool full() const { return full_.load(); }
    qint64 limitBytes() const { return limit_; }

    // The complete WAV file: the header with both size fields filled in (file size − 8 and
    // file size − 44), then the samples. Moved out, not copied: the buffer is empty after.
    QByteArray takeWav();

private:
    const qint64 limit_;
    std::mutex mutex_;
    QByteArray wav_;  // header room, then the samples; empty when not recording
    std::atomic<qint64> bytes_{0};
    std::atomic<bool> full_{false};
};

}  // namespace recorder
