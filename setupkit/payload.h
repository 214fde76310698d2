#pragma once
// The installer's payload: the files of an installation, compressed, appended to the installer
// executable itself. Layout, from the end of the file backwards: a trailer (index offset,
// archive length, magic), the index (JSON: path, mode, size, SHA-256, where its chunks start),
// then the files' data as chunks of at most 1 MiB, each zlib-compressed with a length before it.
// Chunks keep memory bounded and let the installer show progress within a large program.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QIODevice;

namespace setupkit {

struct PayloadEntry {
    QString path;       // relative, "/"-separated, for example "bells/xiake.wav"
    int mode = 0644;    // permission bits, the executable bits among them
    qint64 size = 0;    // bytes when unpacked
    QByteArray sha256;  // of the unpacked bytes
    qint64 offset = 0;  // first chunk, from the start of the archive
    bool executable() const { return (mode & 0111) != 0; }
};

// One file to pack: where it comes from and the relative path it is written to.
struct PayloadSource {
    QString source;
    QString path;
};

// Writes an archive of `sources` to `out`; false with `error` set when a source cannot be read
// or the output cannot be written.
bool writePayload(QIODevice& out, const std::vector<PayloadSource>& sources, int level,
                  QString* error);

class Payload {
public:
    // Reads the index of the archive at the end of `file`; nullopt with `error` set when the
    // file carries none or it is damaged.
    static std::optional<Payload> open(const QString& file, QString* error);

    const std::vector<PayloadEntry>& entries() const { return entries_; }
    qint64 totalSize() const;

    // Unpacks `entry` chunk by chunk into `sink` (false from the sink stops it). False with
    // `error` set when the archive is damaged or the unpacked bytes do not match the index.
    bool extract(const PayloadEntry& entry, const std::function<bool(QByteArrayView)>& sink,
                 QString* error) const;

private:
    QString file_;
    qint64 start_ = 0;  // where the archive starts in the file
    std::vector<PayloadEntry> entries_;
};

}  // namespace setupkit
