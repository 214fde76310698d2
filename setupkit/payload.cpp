/*
 * Packs files into a self-locating archive and reads it back. writePayload streams each source in
 * chunks, hashing the unpacked bytes and writing each chunk zlib-compressed with a length before
 * it. It then writes a JSON index and a trailer that records where the index starts and how long
 * the whole archive is. Payload::open locates the archive from the end of a file, checks the
 * trailer and every index entry, and keeps the entries. extract then re-reads one entry's chunks,
 * feeds them to a sink and compares the result with the stored size and hash.
 */
#include "setupkit/payload.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace setupkit {

namespace {

// Unpacked bytes per chunk, so both writer and reader hold at most one chunk at a time.
constexpr qint64 kChunk = 1 << 20;
// Nine chars for the terminator; only the first 8 bytes are written and compared.
constexpr char kMagic[9] = "QUILLAPK";
// Index offset, archive length and magic, 8 bytes each.
constexpr qint64 kTrailer = 8 + 8 + 8;

bool writeAll(QIODevice& out, QByteArrayView bytes) {
    return out.write(bytes.data(), bytes.size()) == bytes.size();
}

// Little-endian regardless of host, matching the qFromLittleEndian reads in open.
QByteArray u64(quint64 v) {
    QByteArray b(8, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

// Starts from 0644 and adds every execute bit when the owner may execute, so rwxr-x--- becomes
// 0755.
int modeOf(const QFileInfo& info) {
    const QFile::Permissions p = info.permissions();
    int mode = 0644;
    if (p & QFile::ExeOwner) mode |= 0111;
    return mode;
}

}  // namespace

bool writePayload(QIODevice& out, const std::vector<PayloadSource>& sources, int level,
                  QString* error) {
    // Offsets are taken from here, so the archive can follow bytes already in `out` (the installer
    // executable) and still be found from the file's end.
    const qint64 base = out.pos();
    QJsonArray index;
    for (const PayloadSource& s : sources) {
        QFile in(s.source);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = s.source + QStringLiteral(": ") + in.errorString();
            return false;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const qint64 offset = out.pos() - base;
        qint64 size = 0;
        for (;;) {
            const QByteArray chunk = in.read(kChunk);
            if (chunk.isEmpty()) break;
            hash.addData(chunk);
            size += chunk.size();
            // A record is a 4-byte little-endian packed length, then qCompress's output; an empty
            // source writes no records.
            const QByteArray packed = qCompress(chunk, level);
            QByteArray length(4, Qt::Uninitialized);
            qToLittleEndian(quint32(packed.size()), length.data());
            if (!writeAll(out, length) || !writeAll(out, packed)) {
                *error = out.errorString();
                return false;
            }
        }
        // read() also returns empty on failure, so the end of the loop alone does not prove the
        // whole file was read.
        if (in.error() != QFile::NoError) {
            *error = s.source + QStringLiteral(": ") + in.errorString();
            return false;
        }
        index.append(
            QJsonObject{{QStringLiteral("path"), s.path},
                        {QStringLiteral("mode"), modeOf(QFileInfo(s.source))},
                        {QStringLiteral("size"), size},
                        {QStringLiteral("sha256"), QString::fromLatin1(hash.result().toHex())},
                        {QStringLiteral("offset"), offset}});
    }
    const qint64 indexOffset = out.pos() - base;
    const QByteArray json = QJsonDocument(index).toJson(QJsonDocument::Compact);
    // The archive's full length: chunks 3000 bytes and index 200 bytes give 3000 + 200 + 24 =
    // 3224.
    const qint64 length = indexOffset + json.size() + kTrailer;
    // Trailer order is index offset, then length, then magic, as open reads it.
    if (!writeAll(out, json) || !writeAll(out, u64(quint64(indexOffset))) ||
        !writeAll(out, u64(quint64(length))) || !writeAll(out, QByteArrayView(kMagic, 8))) {
        *error = out.errorString();
        return false;
    }
    return true;
}

std::optional<Payload> Payload::open(const QString& file, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return std::nullopt;
    }
    const qint64 fileSize = f.size();
    const auto damaged = [&] {
        *error = QStringLiteral("no payload in %1").arg(file);
        return std::nullopt;
    };
    // A file shorter than a trailer cannot carry an archive.
    if (fileSize < kTrailer || !f.seek(fileSize - kTrailer)) return damaged();
    const QByteArray trailer = f.read(kTrailer);
    if (trailer.size() != kTrailer || trailer.right(8) != QByteArrayView(kMagic, 8))
        return damaged();
    const auto indexOffset = qint64(qFromLittleEndian<quint64>(trailer.constData()));
    const auto length = qint64(qFromLittleEndian<quint64>(trailer.constData() + 8));
    // The index must lie between the archive's start and its trailer; negative values from huge
    // unsigned fields fail here too.
    if (length < kTrailer || length > fileSize || indexOffset < 0 ||
        indexOffset > length - kTrailer)
        return damaged();
    Payload p;
    p.file_ = file;
    // The archive ends at the file's end, so its start is file size minus its length.
    p.start_ = fileSize - length;
    if (!f.seek(p.start_ + indexOffset)) return damaged();
    // The index runs from its offset up to the trailer.
    const QByteArray json = f.read(length - kTrailer - indexOffset);
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray()) return damaged();
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        PayloadEntry e;
        e.path = o.value(QStringLiteral("path")).toString();
        e.mode = o.value(QStringLiteral("mode")).toInt(0644);
        // Missing size or offset default to -1, which the check below rejects; a missing mode
        // falls back to 0644.
        e.size = o.value(QStringLiteral("size")).toInteger(-1);
        e.sha256 = QByteArray::fromHex(o.value(QStringLiteral("sha256")).toString().toLatin1());
        e.offset = o.value(QStringLiteral("offset")).toInteger(-1);
        // A path that climbs out of the target folder is a damaged archive, never followed.
        if (e.path.isEmpty() || e.path.startsWith(QLatin1Char('/')) ||
            e.path.split(QLatin1Char('/')).contains(QStringLiteral("..")) || e.size < 0 ||
            e.offset < 0 || e.offset > indexOffset)
            return damaged();
        p.entries_.push_back(e);
    }
    return p;
}

qint64 Payload::totalSize() const {
    qint64 total = 0;
    // Unpacked bytes of all entries, for measuring progress.
    for (const PayloadEntry& e : entries_) total += e.size;
    return total;
}

bool Payload::extract(const PayloadEntry& entry, const std::function<bool(QByteArrayView)>& sink,
                      QString* error) const {
    QFile f(file_);
    // Each call opens its own handle, so entries can be extracted independently without shared
    // read state.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(start_ + entry.offset)) {
        *error = f.errorString();
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 left = entry.size;
    while (left > 0) {
        const QByteArray length = f.read(4);
        // A short read leaves `left` above zero, reported as damage below.
        if (length.size() != 4) break;
        const quint32 packedSize = qFromLittleEndian<quint32>(length.constData());
        // qUncompress returns empty on corrupt data, which stops the loop.
        const QByteArray chunk = qUncompress(f.read(packedSize));
        // A chunk beyond the entry's size means the index and data disagree.
        if (chunk.isEmpty() || chunk.size() > left) break;
        hash.addData(chunk);
        left -= chunk.size();
        // A sink that refuses returns false with `error` untouched.
        if (!sink(chunk)) return false;
    }
    // Both the byte count and the SHA-256 must match the index.
    if (left != 0 || hash.result() != entry.sha256) {
        *error = QStringLiteral("the installer's copy of %1 is damaged").arg(entry.path);
        return false;
    }
    return true;
}

}  // namespace setupkit
