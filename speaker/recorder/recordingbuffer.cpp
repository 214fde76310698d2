/*
 * Holds a growing WAV file in one array. prepare reserves room for the header and the whole bound,
 * and append copies interleaved frames after the header. takeWav then writes the header with the
 * final sizes and moves the array out. Every method takes the same mutex; bytes_ and full_ are
 * atomics so the getters can read them without it. An empty array means no recording is prepared,
 * which makes append refuse.
 */
#include "speaker/recorder/recordingbuffer.h"

#include <QtEndian>

#include <cstring>
#include <new>
#include <utility>

namespace recorder {

// Rounds the bound down to whole 4-byte frames (two channels of 16 bits), e.g. 1003 becomes 1000,
// so the last append never stops mid-frame.
RecordingBuffer::RecordingBuffer(qint64 limitBytes) : limit_(limitBytes - limitBytes % 4) {}

QByteArray RecordingBuffer::header(quint32 dataBytes) {
    QByteArray h(kHeaderBytes, '\0');
    char* p = h.data();
    std::memcpy(p, "RIFF", 4);
    // The RIFF size is the whole file less its first 8 bytes: with 176400 data bytes it is 176436.
    qToLittleEndian<quint32>(dataBytes + kHeaderBytes - 8, p + 4);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);  // PCM
    qToLittleEndian<quint16>(2, p + 22);
    qToLittleEndian<quint32>(44100, p + 24);
    qToLittleEndian<quint32>(quint32(kBytesPerSecond), p + 28);
    qToLittleEndian<quint16>(4, p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    std::memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(dataBytes, p + 40);
    return h;
}

bool RecordingBuffer::prepare() {
    std::lock_guard lock(mutex_);
    wav_ = QByteArray();
    bytes_ = 0;
    full_ = false;
    try {
        wav_.reserve(kHeaderBytes + limit_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Leaves the array non-empty, which is what lets append accept samples.
    wav_.resize(kHeaderBytes);  // filled in when the file is taken
    return true;
}

void RecordingBuffer::clear() {
    std::lock_guard lock(mutex_);
    wav_ = QByteArray();
    bytes_ = 0;
    full_ = false;
}

bool RecordingBuffer::append(const qint16* samples, std::size_t frames) {
    std::lock_guard lock(mutex_);
    if (full_ || wav_.isEmpty()) return false;
    qint64 n = qint64(frames) * 4;
    const qint64 room = limit_ - bytes_;
    // Reaching the bound exactly also ends the recording: with room 4 and one frame, the frame is
    // kept, full_ is set and false is returned.
    if (n >= room) {
        n = room;
        full_ = true;
    }
    // Within the reserved room: the array never moves.
    wav_.append(reinterpret_cast<const char*>(samples), n);
    bytes_ += n;
    return !full_;
}

QByteArray RecordingBuffer::takeWav() {
    std::lock_guard lock(mutex_);
    if (wav_.isEmpty()) return {};
    const QByteArray h = header(quint32(bytes_));
    std::memcpy(wav_.data(), h.constData(), kHeaderBytes);
    bytes_ = 0;
    full_ = false;
    return std::exchange(wav_, QByteArray());
}

}  // namespace recorder
