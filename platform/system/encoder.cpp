/*
 * Runs lame once per job on the calling thread. The encoder writes into a pending file beside the
 * output, and publish is reached only after a run that ended well and left a non-empty file. Each
 * return leaves EncodeResult.failure as Disk, Encoder, Cancelled or None. encoderMessage turns the
 * process record into the text kept for an encoder failure.
 */
#include "platform/system/encoder.h"

#include "common/filepublish.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString encoderProgram() {
    return QStringLiteral("lame");
}

bool encoderAvailable() {
    return !QStandardPaths::findExecutable(encoderProgram()).isEmpty();
}

EncodeResult runEncoder(const EncodeJob& job, const std::atomic<bool>* cancel) {
    using Failure = EncodeResult::Failure;
    EncodeResult result;
    common::PendingFile temp(job.output);
    if (!temp.isOpen()) {
        result.failure = Failure::Disk;
        result.detail = temp.errorText();
        return result;
    }
    // Absolute names, so that no name is taken for an option; --quiet keeps the error lines.
    const QStringList arguments = QStringList{QStringLiteral("--quiet")} + job.options +
                                  QStringList{QFileInfo(job.input).absoluteFilePath(),
                                              QFileInfo(temp.temporaryPath()).absoluteFilePath()};
    result.process = runProcess({encoderProgram(), arguments, job.workingDirectory, -1}, cancel);
    // A cancel is checked before the exit status, because the killed child's result is not ok()
    // and would otherwise be reported as an encoder failure.
    if (cancel && cancel->load()) {
        result.failure = Failure::Cancelled;
        return result;
    }
    // lame ends with status 0 on some inputs it could not read: an empty result is a failure.
    if (!result.process.ok() || QFileInfo(temp.temporaryPath()).size() == 0) {
        result.failure = Failure::Encoder;
        result.detail = encoderMessage(result.process);
        return result;
    }
    if (!temp.publish()) {
        result.failure = Failure::Disk;
        result.detail = temp.errorText();
    }
    return result;
}

QString encoderMessage(const ProcessResult& result) {
    const QStringList lines =
        QString::fromLocal8Bit(result.errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The loop walks from the end, so errors "a\nb\n  \n" give "b", the last line that is not
    // blank after trimming.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->trimmed().isEmpty()) return it->trimmed();
    // A good status with nothing on stderr can only come from the empty-file case in runEncoder.
    if (result.ok()) return QStringLiteral("no output");
    return result.describe();
}

}  // namespace platform
