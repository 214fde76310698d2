#pragma once
// Plain-text files as the editors read and write them: UTF-8 (with or without a byte-order
// mark), UTF-16 with a byte-order mark, otherwise GBK as older installations wrote them. A file
// is written back in the encoding and with the line ends it was read with.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace common {

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Gbk };

struct TextFile {
    QString text;  // line ends made "\n"
    TextEncoding encoding = TextEncoding::Utf8;
    bool crlf = false;  // the lines ended in CR LF
};

// "utf-8", "utf-8-bom", "utf-16le", "utf-16be", "gbk".
QString encodingName(TextEncoding encoding);

TextFile decodeText(QByteArrayView bytes);
// True when `bytes` look like a binary file rather than text (NUL bytes outside UTF-16).
bool looksBinary(QByteArrayView bytes);

// The bytes of `text` in `encoding`; nullopt when a character cannot be written in it (GBK).
std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding, bool crlf);

// The bytes of a regular file (links followed): a pipe, a device or a folder is refused at once
// instead of being waited on. nullopt (and `error` set) when it cannot be read.
std::optional<QByteArray> readRegularFile(const QString& path, QString* error = nullptr);

// The decoded file; nullopt (and `error` set) when it cannot be read.
std::optional<TextFile> readTextFile(const QString& path, QString* error = nullptr);

}  // namespace common
