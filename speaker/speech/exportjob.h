#pragma once
// The work of a speech export, on a thread of its own: the text spoken by an engine of its own
// into a WAV file of the chosen format, then (for MP3) the encoder. Files appear under their
// names only when complete; a cancelled or failed export leaves nothing behind.

#include "platform/speech/wavfileoutput.h"
#include "platform/system/process.h"

#include <QString>

#include <atomic>
#include <functional>

namespace speech {

struct ExportRequest {
    QString text;
    int voice = 0;
    int rate = 0;
    platform::WavFormat format;
    QString wavPath;
    QString mp3Path;         // empty: WAV only
    bool cantonese = false;  // the text was prepared for the Cantonese voice
};

struct ExportResult {
    enum class Failure { None, Engine, Disk, Encoder, Cancelled };
    Failure failure = Failure::None;
    QString detail;                   // what failed, for the message
    platform::ProcessResult encoder;  // when the encoder ran
    bool encoderRan = false;
    QString file;  // the file the export ends with
    qint64 bytes = 0;
    double seconds = 0;  // of speech
    bool ok() const { return failure == Failure::None; }
};

// The pieces the text is spoken in: cut after sentence ends and line breaks, so that the
// progress can be told and a cancel is noticed between pieces.
QStringList exportPieces(const QString& text);

// Runs the export; `progress` gets the share done (0..1) from the calling thread.
ExportResult runExport(const ExportRequest& request, const std::atomic<bool>& cancel,
                       const std::function<void(double)>& progress);

}  // namespace speech
