/*
 * Runs child programs with QProcess and reports how they ended in ProcessResult. runProcess does
 * the blocking work on the caller's thread. runInBackground moves such work to the global thread
 * pool and posts the result back through the application object. startProcess combines the two
 * with a fresh cancel flag that the caller keeps. mp3Encoder and mp3Decoder only build specs for
 * lame.
 */
#include "platform/system/process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThreadPool>

namespace platform {

QString ProcessResult::describe() const {
    switch (outcome) {
        case Outcome::Finished:
            return QStringLiteral("exit status %1").arg(exitStatus);
        case Outcome::NotStarted:
            return QStringLiteral("could not be started");
        case Outcome::Crashed:
            return QStringLiteral("crashed");
        case Outcome::TimedOut:
            return QStringLiteral("timed out");
        case Outcome::Cancelled:
            return QStringLiteral("cancelled");
    }
    return {};
}

ProcessResult runProcess(const ProcessSpec& spec, const std::atomic<bool>* cancel,
                         const std::function<void(const QByteArray&)>& onOutput) {
    ProcessResult result;
    QProcess process;
    process.setProgram(spec.program);
    process.setArguments(spec.arguments);
    if (!spec.workingDirectory.isEmpty()) process.setWorkingDirectory(spec.workingDirectory);
    // With the null device as input, a child that reads stdin sees its end at once instead of
    // waiting on a pipe nobody writes.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    // A program that cannot be started leaves the defaults: NotStarted with exit status -1.
    if (!process.waitForStarted(-1)) return result;
    // With timeoutMs 5000 the deadline falls 5 s after the start. Each wait lasts at most 100 ms,
    // so the kill comes at most about that long after the deadline.
    QDeadlineTimer deadline(spec.timeoutMs < 0 ? QDeadlineTimer::Forever
                                               : QDeadlineTimer(spec.timeoutMs));
    // Short waits, so that a cancel is noticed and the pipes are drained.
    auto drain = [&] {
        // Without a listener, stdout stays in QProcess's buffer and is read once after the loop.
        if (!onOutput) return;
        const QByteArray chunk = process.readAllStandardOutput();
        if (chunk.isEmpty()) return;
        result.output += chunk;
        onOutput(chunk);
    };
    while (!process.waitForFinished(100)) {
        drain();
        // waitForFinished also returns false when the child has already ended, and this check is
        // what ends the loop then.
        if (process.state() == QProcess::NotRunning) break;
        const bool cancelled = cancel && cancel->load();
        if (cancelled || deadline.hasExpired()) {
            process.kill();
            process.waitForFinished(-1);
            result.outcome =
                cancelled ? ProcessResult::Outcome::Cancelled : ProcessResult::Outcome::TimedOut;
            return result;
        }
    }
    drain();
    // This adds what the last drain missed, or all of stdout when nobody listened. stderr is read
    // only here, so a killed child's errors are not kept.
    result.output += process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    // A crash leaves exitStatus at -1, so ok() is false for it.
    if (process.exitStatus() == QProcess::CrashExit) {
        result.outcome = ProcessResult::Outcome::Crashed;
    } else {
        result.outcome = ProcessResult::Outcome::Finished;
        result.exitStatus = process.exitCode();
    }
    return result;
}

void runInBackground(QObject* context, std::function<ProcessResult()> work,
                     std::function<void(const ProcessResult&)> done) {
    // The pool is waited for when the program ends; the result is delivered through the
    // application object and only then checked against `context`, on the receiving thread.
    QPointer<QObject> target(context);
    QThreadPool::globalInstance()->start(
        [target, work = std::move(work), done = std::move(done)]() mutable {
            const ProcessResult result = work();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [target, done = std::move(done), result] {
                    // When the receiver was destroyed meanwhile, the result is dropped and done
                    // never runs.
                    if (target) done(result);
                },
                Qt::QueuedConnection);
        });
}

std::shared_ptr<std::atomic<bool>> startProcess(const ProcessSpec& spec, QObject* context,
                                                std::function<void(const ProcessResult&)> done) {
    // The worker holds its own copy of the shared flag, so the flag lives on even if the caller
    // drops the returned pointer.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    runInBackground(
        context, [spec, cancel] { return runProcess(spec, cancel.get()); }, std::move(done));
    return cancel;
}

ProcessSpec mp3Encoder(const QString& wav, const QString& mp3) {
    // lame's default for 22 kHz mono is 32 kbps, which blurs speech; 64 kbps keeps it clear.
    // Absolute paths, so that no name is taken for an option.
    return {QStringLiteral("lame"),
            {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("64"),
             QFileInfo(wav).absoluteFilePath(), QFileInfo(mp3).absoluteFilePath()},
            {},
            -1};
}

ProcessSpec mp3Decoder(const QString& mp3, const QString& wav) {
    return {QStringLiteral("lame"),
            {QStringLiteral("--quiet"), QStringLiteral("--decode"),
             QFileInfo(mp3).absoluteFilePath(), QFileInfo(wav).absoluteFilePath()},
            {},
            -1};
}

}  // namespace platform
