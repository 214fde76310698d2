/*
 * Checks one input file with libsndfile and then runs the external encoder on it. convertFile
 * first rejects a path that is not a file, then uses probe to confirm libsndfile can open the
 * input and reports frames. For MP3 input it also uses decodable to read every frame and catch
 * truncation. Only then does it call runEncoder, with the path from outputFor and, when decoding,
 * a "--decode" argument. Each sf_open happens while the lock from lockSndfileOpen is held, and the
 * lock is released before any reading; logLine turns the resulting FileResult into text.
 */
#include "audioconv/conversion.h"

#include "common/sndfilelock.h"
#include "platform/system/encoder.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <memory>
#include <vector>

namespace audioconv {

namespace {

struct SndCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

struct Probe {
    bool readable = false;
    QString error;
    sf_count_t frames = 0;
};

// Reads only the header. With no handle to ask, the error text comes from sf_strerror(nullptr);
// the handle closes when f leaves scope.
Probe probe(const QString& path) {
    Probe p;
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndCloser> f;
    {
        const auto lock = common::lockSndfileOpen();
        f.reset(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
        if (!f) {
            p.error = QString::fromLocal8Bit(sf_strerror(nullptr));
            return p;
        }
    }
    p.readable = true;
    p.frames = info.frames;
    return p;
}

// Frames that can actually be decoded: an MP3 cut short decodes far less than its header says.
sf_count_t decodable(const QString& path) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndCloser> f;
    {
        const auto lock = common::lockSndfileOpen();
        f.reset(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    }
    if (!f) return 0;
    // The buffer holds 4096 frames of every channel; max(1, …) keeps it non-empty if the channel
    // count reads as zero.
    std::vector<short> block(4096 * std::max(1, info.channels));
    sf_count_t total = 0;
    sf_count_t n = 0;
    while ((n = sf_readf_short(f.get(), block.data(), 4096)) > 0) total += n;
    return total;
}

}  // namespace

QString outputFor(const QString& input, Direction direction) {
    const QFileInfo info(input);
    // completeBaseName drops only the last extension, so "a.b.wav" becomes "a.b.MP3".
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
           (direction == Direction::WavToMp3 ? QStringLiteral(".MP3") : QStringLiteral(".wav"));
}

FileResult convertFile(const QString& input, Direction direction) {
    FileResult r{input, outputFor(input, direction), false, {}};
    const bool toMp3 = direction == Direction::WavToMp3;
    if (!QFileInfo(input).isFile()) {
        r.message = QStringLiteral("文件不存在");
        return r;
    }
    // lame takes any file it cannot read as raw samples, and says nothing: check first.
    const Probe in = probe(input);
    if (!in.readable || in.frames <= 0) {
        r.message = (toMp3 ? QStringLiteral("不是有效的WAV声音文件")
                           : QStringLiteral("不是有效的MP3声音文件")) +
                    (in.error.isEmpty() ? QString() : QStringLiteral("：") + in.error);
        return r;
    }
    // Only MP3 input is checked here, using integer arithmetic: a header of 100000 frames needs at
    // least 90000 decodable frames, or the file is refused before the encoder starts.
    if (!toMp3 && decodable(input) < in.frames * 9 / 10) {
        r.message = QStringLiteral("MP3文件不完整（可能被截断）");
        return r;
    }
    const platform::EncodeResult e = platform::runEncoder(
        {input, r.output, toMp3 ? QStringList{} : QStringList{QStringLiteral("--decode")},
         QFileInfo(input).absolutePath()});
    r.ok = e.ok();
    // A disk failure is prefixed with "不能写入"; any other failure shows the encoder's detail alone.
    if (!r.ok)
        r.message = e.failure == platform::EncodeResult::Failure::Disk
                        ? QStringLiteral("不能写入") + e.detail
                        : e.detail;
    return r;
}

QString logLine(const FileResult& result) {
    const QString names = QFileInfo(result.input).fileName() + QStringLiteral(" ---- ") +
                          QFileInfo(result.output).fileName();
    if (result.ok) return names + QStringLiteral(" 文件转换成功!");
    return names + QStringLiteral(" 文件转换失败! ") + result.message;
}

}  // namespace audioconv
