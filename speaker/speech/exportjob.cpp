#include "speaker/speech/exportjob.h"

#include "platform/speech/speechengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>

namespace speech {

namespace {
constexpr int kPieceChars = 300;  // a cut is looked for after this many characters
constexpr int kLongestPiece = 2000;

bool isCut(QChar c) {
    static const QString cuts = QStringLiteral("。！？；\n.!?;");
    return cuts.contains(c);
}

// A file beside `target` that nobody else uses; removed unless it is renamed.
std::unique_ptr<QTemporaryFile> besides(const QString& target) {
    const QFileInfo info(target);
    auto file = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") +
                                                 info.completeBaseName() +
                                                 QStringLiteral(".XXXXXX.") + info.suffix());
    if (!file->open()) return nullptr;
    file->close();
    return file;
}

// Moves the complete file under its name, replacing an older one in one step.
bool publish(QTemporaryFile& from, const QString& to) {
    if (std::rename(QFile::encodeName(from.fileName()).constData(),
                    QFile::encodeName(to).constData()) != 0)
        return false;
    from.setAutoRemove(false);
    // A temporary file is private to its owner; the export is an ordinary file.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadUser | QFileDevice::WriteUser |
                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

QString folderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}
}  // namespace

QStringList exportPieces(const QString& text) {
    QStringList pieces;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int length = i - start + 1;
        if ((length >= kPieceChars && isCut(text[i])) || length >= kLongestPiece ||
            i + 1 == text.size()) {
            // A surrogate pair stays whole.
            if (text[i].isHighSurrogate() && i + 1 < text.size()) continue;
            pieces.push_back(text.mid(start, length));
            start = i + 1;
        }
    }
    return pieces;
}

ExportResult runExport(const ExportRequest& request, const std::atomic<bool>& cancel,
                       const std::function<void(double)>& progress) {
    using Failure = ExportResult::Failure;
    ExportResult result;
    auto failed = [&](Failure f, const QString& detail) {
        result.failure = f;
        result.detail = detail;
        return result;
    };

    auto wavTemp = besides(request.wavPath);
    if (!wavTemp) return failed(Failure::Disk, folderOf(request.wavPath));
    {
        auto output =
            std::make_shared<platform::WavFileSpeechOutput>(wavTemp->fileName(), request.format);
        if (!output->isOpen()) return failed(Failure::Disk, output->errorText());
        // An engine of its own: a reading or an announcement elsewhere never speaks into the
        // file, and the program's engine keeps its voice, rate and volume.
        platform::SpeechEngine engine(output);
        if (!engine.available()) return failed(Failure::Engine, engine.errorText());
        engine.selectVoice(request.voice);
        engine.setRate(request.rate);
        const QStringList pieces = exportPieces(request.text);
        const double total = std::max<qsizetype>(1, request.text.size());
        qsizetype done = 0;
        for (const QString& piece : pieces) {
            if (cancel) return failed(Failure::Cancelled, {});
            if (!piece.trimmed().isEmpty() && !engine.speak(piece) && !cancel)
                return failed(Failure::Engine, engine.errorText());
            done += piece.size();
            if (progress) progress(request.mp3Path.isEmpty() ? done / total : 0.8 * done / total);
        }
        if (cancel) return failed(Failure::Cancelled, {});
        if (!output->close()) return failed(Failure::Disk, output->errorText());
        result.seconds = double(output->framesWritten()) / request.format.rate;
    }
    if (!publish(*wavTemp, request.wavPath)) return failed(Failure::Disk, request.wavPath);
    result.file = request.wavPath;

    if (!request.mp3Path.isEmpty()) {
        auto mp3Temp = besides(request.mp3Path);
        if (!mp3Temp) return failed(Failure::Disk, folderOf(request.mp3Path));
        result.encoderRan = true;
        result.encoder = platform::runProcess(
            platform::mp3Encoder(request.wavPath, mp3Temp->fileName()), &cancel);
        if (cancel) return failed(Failure::Cancelled, {});
        if (!result.encoder.ok()) return failed(Failure::Encoder, result.encoder.describe());
        if (!publish(*mp3Temp, request.mp3Path)) return failed(Failure::Disk, request.mp3Path);
        result.file = request.mp3Path;
    }
    result.bytes = QFileInfo(result.file).size();
    if (progress) progress(1.0);
    return result;
}

}  // namespace speech
