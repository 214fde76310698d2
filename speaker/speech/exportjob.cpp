/*
 * Speaks the request's text piece by piece through a private engine into a WAV under a temporary
 * path, publishes it under its name, then optionally runs the encoder to make the MP3. Every
 * failure goes through one lambda that records the kind and detail and returns the result built so
 * far. The cancel flag is checked before each piece and after the last, and is passed on to the
 * encoder.
 */
#include "speaker/speech/exportjob.h"

#include "common/filepublish.h"
#include "platform/speech/speechengine.h"
#include "platform/system/encoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <memory>

namespace speech {

namespace {
constexpr int kPieceChars = 300;  // a cut is looked for after this many characters
constexpr int kLongestPiece = 2000;
// lame picks 32 kbps for 22 kHz mono, which blurs speech; 64 kbps keeps it clear.
const QStringList kSpeechMp3Options{QStringLiteral("-b"), QStringLiteral("64")};

bool isCut(QChar c) {
    static const QString cuts = QStringLiteral("。！？；\n.!?;");
    return cuts.contains(c);
}
}  // namespace

// A 350-character text with 。 at index 310 gives two pieces: characters 0 to 310 (311 long) and
// the 39 after them. An empty text gives no pieces.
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

    common::PendingFile wavTemp(request.wavPath);
    if (!wavTemp.isOpen()) return failed(Failure::Disk, wavTemp.errorText());
    {
        auto output = std::make_shared<platform::WavFileSpeechOutput>(wavTemp.temporaryPath(),
                                                                      request.format);
        if (!output->isOpen()) return failed(Failure::Disk, output->errorText());
        // An engine of its own: a reading or an announcement elsewhere never speaks into the
        // file, and the program's engine keeps its voice, rate and volume.
        platform::SpeechEngine engine(output);
        if (!engine.available()) return failed(Failure::Engine, engine.errorText());
        engine.selectVoice(request.voice);
        engine.setRate(request.rate);
        const QStringList pieces = exportPieces(request.text);
        // At least 1, so an empty text divides by 1 instead of 0.
        const double total = std::max<qsizetype>(1, request.text.size());
        qsizetype done = 0;
        for (const QString& piece : pieces) {
            if (cancel) return failed(Failure::Cancelled, {});
            // Blank pieces are skipped but still counted toward progress. A speak that fails
            // because of a cancel is reported as Cancelled by the next check.
            if (!piece.trimmed().isEmpty() && !engine.speak(piece) && !cancel)
                return failed(Failure::Engine, engine.errorText());
            done += piece.size();
            // With an MP3 to make, speaking fills only 0 to 0.8: halfway through a 1000-character
            // text reports 0.4, or 0.5 for WAV only.
            if (progress) progress(request.mp3Path.isEmpty() ? done / total : 0.8 * done / total);
        }
        if (cancel) return failed(Failure::Cancelled, {});
        if (!output->close()) return failed(Failure::Disk, output->errorText());
        // Length from the frames written, e.g. 441000 frames at 44100 Hz is 10 seconds.
        result.seconds = double(output->framesWritten()) / request.format.rate;
    }
    if (!wavTemp.publish()) return failed(Failure::Disk, wavTemp.errorText());
    result.file = request.wavPath;

    if (!request.mp3Path.isEmpty()) {
        result.encoderRan = true;
        const platform::EncodeResult encoded = platform::runEncoder(
            {request.wavPath, request.mp3Path, kSpeechMp3Options, {}}, &cancel);
        result.encoder = encoded.process;
        switch (encoded.failure) {
            case platform::EncodeResult::Failure::None:
                break;
            case platform::EncodeResult::Failure::Cancelled:
                return failed(Failure::Cancelled, {});
            case platform::EncodeResult::Failure::Disk:
                return failed(Failure::Disk, encoded.detail);
            case platform::EncodeResult::Failure::Encoder:
                // When the encoder process itself reported success, the encoder's own detail
                // explains the failure; otherwise the process result describes it.
                return failed(Failure::Encoder,
                              result.encoder.ok() ? encoded.detail : result.encoder.describe());
        }
        result.file = request.mp3Path;
    }
    // The size is that of the last file produced: the MP3 when one was made, else the WAV.
    result.bytes = QFileInfo(result.file).size();
    if (progress) progress(1.0);
    return result;
}

}  // namespace speech
