/*
 * Turns raw file bytes into editor text and back. decodeText picks the encoding from the first
 * bytes: a UTF-16 byte-order mark, then a UTF-8 check, and GBK for anything else. It records
 * whether CR LF was present before reducing every line end to "\n", and encodeText uses the
 * recorded encoding and crlf flag to rebuild the bytes. readRegularFile opens through
 * openRegularForRead before giving the descriptor to QFile, and readTextFile chains that read with
 * decodeText.
 */
#include "common/textfile.h"

#include "common/safeopen.h"
#include "common/textcodec.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace common {

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return QStringLiteral("utf-8");
        case TextEncoding::Utf8Bom:
            return QStringLiteral("utf-8-bom");
        case TextEncoding::Utf16LE:
            return QStringLiteral("utf-16le");
        case TextEncoding::Utf16BE:
            return QStringLiteral("utf-16be");
        case TextEncoding::Gbk:
            return QStringLiteral("gbk");
    }
    return {};
}

bool looksBinary(QByteArrayView bytes) {
    // In UTF-16 every ASCII character carries a zero byte, so a file with a UTF-16 mark is never
    // called binary; without the mark any NUL byte marks the bytes as binary.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return false;
    return bytes.contains('\0');
}

TextFile decodeText(QByteArrayView bytes) {
    TextFile file;
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    const bool utf16be = bytes.startsWith("\xFE\xFF");
    // The mark is tested before isUtf8 and its two bytes are cut off, so it never reaches the
    // text; the encoding keeps it for encodeText to write back.
    if (utf16le || utf16be) {
        QStringDecoder decoder(utf16le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        file.text = decoder(bytes.sliced(2));
        file.encoding = utf16le ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
    } else if (isUtf8(bytes)) {
        const bool bom = bytes.startsWith("\xEF\xBB\xBF");
        if (bom) bytes = bytes.sliced(3);
        file.text = QString::fromUtf8(bytes);
        file.encoding = bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
    } else {
        file.text = QString::fromUtf8(gbkToUtf8(bytes));
        file.encoding = TextEncoding::Gbk;
    }
    // A single CR LF anywhere sets crlf, so a file with mixed endings is written back all CR LF.
    // Pairs are replaced before lone CRs: the other order would turn "\r\n" into "\n\n", two line
    // breaks.
    file.crlf = file.text.contains(QStringLiteral("\r\n"));
    file.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    file.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return file;
}

std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding, bool crlf) {
    QString lines = text;
    // The text holds "\n" only, so each one becomes CR LF; a text still holding "\r\n" would come
    // out as "\r\r\n".
    if (crlf) lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    switch (encoding) {
        case TextEncoding::Utf8:
            return lines.toUtf8();
        case TextEncoding::Utf8Bom:
            return QByteArray("\xEF\xBB\xBF") + lines.toUtf8();
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE: {
            const bool le = encoding == TextEncoding::Utf16LE;
            QStringEncoder encoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
            return QByteArray(le ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder(lines));
        }
        case TextEncoding::Gbk:
            // utf8ToGbk's nullopt reaches the caller unchanged when a character has no GBK code.
            return utf8ToGbk(lines.toUtf8());
    }
    return std::nullopt;
}

std::optional<QByteArray> readRegularFile(const QString& path, QString* error) {
    OpenFailure failure = OpenFailure::None;
    UniqueFd fd = openRegularForRead(path, &failure);
    if (!fd) {
        // Missing and NotRegular have their own messages; every other open failure gets the
        // read-permission message.
        if (error)
            *error = failure == OpenFailure::Missing      ? QStringLiteral("文件不存在")
                     : failure == OpenFailure::NotRegular ? QStringLiteral("不是普通文件")
                                                          : QStringLiteral("没有读取权限");
        return std::nullopt;
    }
    QFile file;
    // release() hands the descriptor to QFile, which closes it through AutoCloseHandle, so the
    // UniqueFd no longer owns it.
    if (!file.open(fd.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll reports no failure itself, so error() is checked to refuse a partly read file.
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

std::optional<TextFile> readTextFile(const QString& path, QString* error) {
    const auto bytes = readRegularFile(path, error);
    if (!bytes) return std::nullopt;
    return decodeText(*bytes);
}

}  // namespace common
