// The speech export's work: the WAV in the chosen format, the MP3 through the encoder, and
// what a failure or a cancel leaves behind.
#include "platform/speech/speechengine.h"
#include "speaker/speech/exportformats.h"
#include "speaker/speech/exportjob.h"
#include "speaker/speech/speechexport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>

namespace {

using speech::ExportRequest;
using speech::ExportResult;

const QString kText =
    QStringLiteral("各位同学，早上好。今天的升旗仪式八点开始，请准时到操场集合。");

// All zeros when the file could not be read.
struct Header {
    int rate = 0, channels = 0, format = 0;
    double seconds = 0;
};

// Reads only the header through sndfile. format keeps the subtype bits, and seconds is the frame
// count over the rate.
Header readHeader(const QString& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f) return {};
    sf_close(f);
    return {info.samplerate, info.channels, info.format & SF_FORMAT_SUBMASK,
            double(info.frames) / info.samplerate};
}

// Runs an export that is never cancelled and has no progress callback.
ExportResult run(const ExportRequest& request) {
    std::atomic<bool> cancel{false};
    return speech::runExport(request, cancel, {});
}

// Hidden files are included, so temporary files left by an export are caught.
QStringList filesIn(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
}

TEST(SpeechExport, WavIsWrittenInTheChosenFormat) {
    if (!platform::SpeechEngine().available()) GTEST_SKIP() << "no speech engine";
    QTemporaryDir dir;
    // The engine's own format as the reference for the length.
    ExportRequest own{kText, 0, 0, {}, dir.filePath("own.wav"), {}};
    const ExportResult reference = run(own);
    ASSERT_TRUE(reference.ok()) << reference.detail.toStdString();
    const double seconds = readHeader(own.wavPath).seconds;
    ASSERT_GT(seconds, 2.0);

    const struct {
        int index;
        int rate, channels, subformat;
    } cases[] = {{speech::kDefaultExportFormat, 32000, 1, SF_FORMAT_PCM_U8},
                 {35, 48000, 2, SF_FORMAT_PCM_16},
                 {2, 8000, 1, SF_FORMAT_PCM_16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ExportRequest r{kText,
                        0,
                        0,
                        speech::exportFormat(c.index),
                        dir.filePath(QStringLiteral("f%1 报告.wav").arg(c.index)),
                        {}};
        const ExportResult result = run(r);
        ASSERT_TRUE(result.ok()) << result.detail.toStdString();
        const Header h = readHeader(r.wavPath);
        EXPECT_EQ(h.rate, c.rate);
        EXPECT_EQ(h.channels, c.channels);
        EXPECT_EQ(h.format, c.subformat);
        // Whatever the format, the length stays within 2% of the reference. The reported seconds
        // are within 10 ms of the header, and the reported bytes equal the file's size.
        EXPECT_NEAR(h.seconds, seconds, 0.02 * seconds);
        EXPECT_NEAR(result.seconds, h.seconds, 0.01);
        EXPECT_EQ(result.bytes, QFileInfo(r.wavPath).size());
    }
}

TEST(SpeechExport, Mp3DecodesBackToTheSpeechLength) {
    if (!platform::SpeechEngine().available()) GTEST_SKIP() << "no speech engine";
    QTemporaryDir dir;
    // An apostrophe, double quotes and blanks in both names check that the paths reach the encoder
    // as they are.
    ExportRequest r{kText,
                    0,
                    0,
                    speech::exportFormat(18),
                    dir.filePath("it's \"报告\" 一.wav"),
                    dir.filePath("it's \"报告\" 一.mp3")};
    const ExportResult result = run(r);
    ASSERT_TRUE(result.ok()) << result.detail.toStdString();
    EXPECT_TRUE(result.encoderRan);
    EXPECT_EQ(result.file, r.mp3Path);
    const double seconds = readHeader(r.wavPath).seconds;  // the WAV beside it stays
    ASSERT_GT(seconds, 2.0);
    const QString decoded = dir.filePath("decoded.wav");
    // Decodes the MP3 back to WAV and compares its length with the WAV's, allowing 5%.
    ASSERT_TRUE(platform::runProcess(platform::mp3Decoder(r.mp3Path, decoded)).ok());
    EXPECT_NEAR(readHeader(decoded).seconds, seconds, 0.05 * seconds);
    // Nothing else is left in the folder.
    EXPECT_EQ(filesIn(dir).size(), 3);
}

TEST(SpeechExport, FailuresAndCancelLeaveNoPartialFile) {
    if (!platform::SpeechEngine().available()) GTEST_SKIP() << "no speech engine";
    QTemporaryDir dir;
    // A failing encoder first on the PATH.
    QTemporaryDir bin;
    QFile fake(bin.filePath("lame"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\necho broken >&2\nexit 7\n");
    fake.close();
    fake.setPermissions(fake.permissions() | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    ExportRequest r{kText, 0, 0, {}, dir.filePath("old.wav"), dir.filePath("old.mp3")};
    const ExportResult failed = run(r);
    qputenv("PATH", path);
    EXPECT_EQ(failed.failure, ExportResult::Failure::Encoder);
    EXPECT_EQ(failed.encoder.exitStatus, 7);
    EXPECT_EQ(failed.detail, QStringLiteral("exit status 7"));
    // After the encoder fails, only the WAV remains and no partial MP3 is left.
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("old.wav")});

    // An unwritable place.
    const ExportResult disk = run({kText, 0, 0, {}, dir.filePath("missing/x.wav"), {}});
    EXPECT_EQ(disk.failure, ExportResult::Failure::Disk);

    // A cancel before the first piece.
    QTemporaryDir empty;
    // The flag is set before the run starts, so the export stops before its first piece and leaves
    // the folder empty.
    std::atomic<bool> cancel{true};
    const ExportResult cancelled = speech::runExport(
        {kText.repeated(20), 0, 0, {}, empty.filePath("c.wav"), empty.filePath("c.mp3")}, cancel,
        {});
    EXPECT_EQ(cancelled.failure, ExportResult::Failure::Cancelled);
    EXPECT_TRUE(filesIn(empty).isEmpty());
}

TEST(SpeechExport, NamesEstimateAndPieces) {
    const struct {
        const char* chosen;
        const char* base;
    } names[] = {{"/t/report", "/t/report"},
                 {"/t/old.mp3", "/t/old"},
                 {"/t/a.WAV", "/t/a"},
                 {"/t/x.mp3.txt", "/t/x.mp3.txt"},
                 {"/t/报告 一.mp3", "/t/报告 一"}};
    // Only a final .mp3 or .wav extension, in any case, is removed; x.mp3.txt keeps its name.
    for (const auto& n : names)
        EXPECT_EQ(speech::SpeechExport::basePath(QString::fromUtf8(n.chosen)),
                  QString::fromUtf8(n.base));
    // The estimate grows with length: up to 20000 characters reads as about 2 minutes at most, and
    // 21000 as about 3.
    const std::pair<QString, const char*> estimates[] = {
        {QStringLiteral("好"), "转换可能要花不到1分钟，转换时请耐心等待！"},
        {QString(10000, QLatin1Char('a')), "转换可能要花不到1分钟，转换时请耐心等待！"},
        {QString(20000, QChar(0x4E2D)), "转换可能要花约2分钟，转换时请耐心等待！"},
        {QString(21000, QChar(0x4E2D)), "转换可能要花约3分钟，转换时请耐心等待！"}};
    for (const auto& [text, estimate] : estimates)
        EXPECT_EQ(speech::SpeechExport::estimateText(text), QString::fromUtf8(estimate));
    // Pieces joined again must give the text exactly, and no piece may exceed 2000 characters.
    const QString text = kText.repeated(40);
    const QStringList pieces = speech::exportPieces(text);
    EXPECT_GT(pieces.size(), 3);
    EXPECT_EQ(pieces.join(QString()), text);
    for (const QString& p : pieces) EXPECT_LE(p.size(), 2000);
}

TEST(SpeechExport, FormatList) {
    const QStringList captions = speech::exportFormatCaptions();
    // One caption per format index.
    ASSERT_EQ(captions.size(), speech::kExportFormatCount);
    EXPECT_EQ(captions[speech::kDefaultExportFormat], QStringLiteral("32kHz 8Bit   Mono"));
    EXPECT_EQ(captions[35], QStringLiteral("48kHz 16Bit  Stereo"));
    const platform::WavFormat f = speech::exportFormat(29);  // "44kHz 8Bit   Stereo"
    EXPECT_EQ(f, (platform::WavFormat{44100, 8, 2}));
    // An index out of range falls back to the default format.
    EXPECT_EQ(speech::exportFormat(99), speech::exportFormat(speech::kDefaultExportFormat));
}

}  // namespace
