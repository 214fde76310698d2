#include "speaker/recorder/recordingbuffer.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace recorder {

RecordingBuffer::RecordingBuffer(qint64 limitBytes) : limit_(limitBytes - limitBytes % 4) {}

QByteArray RecordingBuffer::header(quint32 dataBytes) {
    QByteArray h(kHeaderBytes, '\0');
    char* p = h.data();
    std::memcpy(p, "RIFF", 4);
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

void RecordingBuffer::clear() {
    std::lock_guard lock(mutex_);
    blocks_.clear();
    usedInLast_ = kBlock;
    bytes_ = 0;
    full_ = false;
}

bool RecordingBuffer::append(const qint16* samples, std::size_t frames) {
    std::lock_guard lock(mutex_);
    if (full_) return false;
    const auto* from = reinterpret_cast<const char*>(samples);
    std::size_t left = frames * 4;
    const qint64 room = limit_ - bytes_;
    if (qint64(left) >= room) {
        left = std::size_t(room);
        full_ = true;
    }
    while (left > 0) {
        if (usedInLast_ == kBlock) {
            blocks_.push_back(std::make_unique<char[]>(kBlock));
            usedInLast_ = 0;
        }
        const std::size_t n = std::min(left, kBlock - usedInLast_);
        std::memcpy(blocks_.back().get() + usedInLast_, from, n);
        usedInLast_ += n;
        from += n;
        left -= n;
        bytes_ += qint64(n);
    }
    return !full_;
}

QByteArray RecordingBuffer::takeWav() {
    std::lock_guard lock(mutex_);
    const qint64 data = bytes_;
    QByteArray wav = header(quint32(data));
    wav.reserve(kHeaderBytes + data);
    qint64 left = data;
    for (auto& block : blocks_) {
        const qint64 n = std::min<qint64>(left, qint64(kBlock));
        wav.append(block.get(), n);
        block.reset();
        left -= n;
    }
    blocks_.clear();
    usedInLast_ = kBlock;
    bytes_ = 0;
    full_ = false;
    return wav;
}

}  // namespace recorder
