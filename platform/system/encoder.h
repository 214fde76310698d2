#pragma once
// The one runner of the MP3 encoder (Debian's `lame`) for every caller (speech export, the
// recorder, the converter): started with an argument list, its output written to a temporary
// file beside the target and renamed only when the encoder ended well and wrote something, so a
// failed, cancelled or missing encoder leaves nothing under the name. Runs on the calling
// thread: call it from a worker.

#include "platform/system/process.h"

#include <QString>
#include <QStringList>

#include <atomic>

namespace platform {

struct EncodeJob {
    QString input;
    QString output;
    QStringList options;       // before the two names, for example {"--decode"}
    QString workingDirectory;  // empty: the caller's
};

struct EncodeResult {
    enum class Failure { None, Disk, Encoder, Cancelled };
    Failure failure = Failure::None;
    QString detail;         // what failed: a folder, or the encoder's own message
    ProcessResult process;  // how the encoder ended (NotStarted when it never ran)
    bool ok() const { return failure == Failure::None; }
};

// The encoder's program name, looked up on the PATH.
QString encoderProgram();
// True when `lame` can be found on the PATH.
bool encoderAvailable();

EncodeResult runEncoder(const EncodeJob& job, const std::atomic<bool>* cancel = nullptr);

// The last line the encoder wrote to its error output, else how it ended ("exit status 2").
QString encoderMessage(const ProcessResult& result);

}  // namespace platform
