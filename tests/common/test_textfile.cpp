/*
 * Text files go through encodeText and decodeText: every encoding and line ending must come back
 * from the bytes alone, with the same text, encoding and line ending, and encode to the same bytes
 * again. encodeText gives nothing when GBK cannot hold a character. looksBinary separates text
 * from binary data. readTextFile reads a file written with writeFileWhole, and for a missing file
 * it gives nothing plus an error text.
 */
#include "common/filepublish.h"
#include "common/textfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using common::TextEncoding;

TEST(TextFile, EachEncodingReadsAndWritesBackTheSameBytes) {
    const QString text = QStringLiteral("营业准备词\n各位顾客，早上好！\nABC 123");
    const struct {
        TextEncoding encoding;
        bool crlf;
        const char* name;
    } cases[] = {
        {TextEncoding::Utf8, false, "utf-8"},      {TextEncoding::Utf8Bom, true, "utf-8-bom"},
        {TextEncoding::Utf16LE, true, "utf-16le"}, {TextEncoding::Utf16BE, false, "utf-16be"},
        {TextEncoding::Gbk, true, "gbk"},          {TextEncoding::Gbk, false, "gbk"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = common::encodeText(text, c.encoding, c.crlf);
        ASSERT_TRUE(bytes);
        const bool wide =
            c.encoding == TextEncoding::Utf16LE || c.encoding == TextEncoding::Utf16BE;
        // In UTF-16 a CRLF is \r\0\n\0 in little-endian and \0\r\0\n in big-endian; a single-byte
        // CRLF is \r\n. Either is accepted, but only when crlf was asked for.
        EXPECT_EQ(bytes->contains(wide ? QByteArray("\r\0\n\0", 4) : QByteArray("\r\n")) ||
                      bytes->contains(QByteArray("\0\r\0\n", 4)),
                  c.crlf);
        // decodeText gets no hint, so the encoding and line ending come from the bytes alone.
        const common::TextFile read = common::decodeText(*bytes);
        EXPECT_EQ(read.text, text);
        EXPECT_EQ(read.encoding, c.encoding);
        EXPECT_EQ(read.crlf, c.crlf);
        EXPECT_EQ(common::encodingName(read.encoding), QString::fromLatin1(c.name));
        EXPECT_EQ(common::encodeText(read.text, read.encoding, read.crlf), bytes);
        EXPECT_FALSE(common::looksBinary(*bytes));
    }
    // GBK has no code for some characters: the caller is told instead of losing them.
    EXPECT_FALSE(common::encodeText(QStringLiteral("笑😀"), TextEncoding::Gbk, false));
    EXPECT_TRUE(common::looksBinary(QByteArray("PK\x03\x04\0\0binary", 12)));
}

TEST(TextFile, ReadsAWholeFileAndNothingForAMissingOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("稿件 一.txt"));
    ASSERT_TRUE(common::writeFileWhole(path, "old"));
    const auto read = common::readTextFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, QStringLiteral("old"));
    QString error;
    // A missing file gives an empty result and the file-missing text.
    EXPECT_FALSE(common::readTextFile(dir.filePath("none.txt"), &error));
    EXPECT_EQ(error, QStringLiteral("文件不存在"));
}

}  // namespace
