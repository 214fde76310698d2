#include "platform/system/encoder.h"

#include "platform/system/filepublish.h"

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
    auto temp = temporaryBeside(job.output);
    if (!temp) {
        result.failure = Failure::Disk;
        result.detail = QDir::toNativeSeparators(QFileInfo(job.output).absolutePath());
        return result;
    }
    // Absolute names, so that no name is taken for an option; --quiet keeps the error lines.
    const QStringList arguments = QStringList{QStringLiteral("--quiet")} + job.options +
                                  QStringList{QFileInfo(job.input).absoluteFilePath(),
                                              QFileInfo(temp->fileName()).absoluteFilePath()};
    result.process = runProcess({encoderProgram(), arguments, job.workingDirectory, -1}, cancel);
    if (cancel && cancel->load()) {
        result.failure = Failure::Cancelled;
        return result;
    }
    // lame ends with status 0 on some inputs it could not read: an empty result is a failure.
    if (!result.process.ok() || QFileInfo(temp->fileName()).size() == 0) {
        result.failure = Failure::Encoder;
        result.detail = encoderMessage(result.process);
        return result;
    }
    if (!publishFile(*temp, job.output)) {
        result.failure = Failure::Disk;
        result.detail = QDir::toNativeSeparators(job.output);
    }
    return result;
}

QString encoderMessage(const ProcessResult& result) {
    const QStringList lines =
        QString::fromLocal8Bit(result.errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->trimmed().isEmpty()) return it->trimmed();
    if (result.ok()) return QStringLiteral("no output");
    return result.describe();
}

}  // namespace platform
