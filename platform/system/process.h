#pragma once
// Child programs (the MP3 encoder, document converters): started with an argument list, never
// through a shell, so any file name is passed as it is; waited for on a thread of their own,
// never on the user-interface thread; the result says how they ended.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

struct ProcessSpec {
    QString program;  // a name looked up on the PATH, or a path
    QStringList arguments;
    QString workingDirectory;  // empty: the caller's
    int timeoutMs = -1;        // -1: none; the child is killed when it passes
};

struct ProcessResult {
    enum class Outcome { Finished, NotStarted, Crashed, TimedOut, Cancelled };
    Outcome outcome = Outcome::NotStarted;
    int exitStatus = -1;  // the exit status when it finished
    QByteArray output;    // what it wrote to stdout
    QByteArray errors;    // what it wrote to stderr

    bool ok() const { return outcome == Outcome::Finished && exitStatus == 0; }
    // "exit status 2", "could not be started", "crashed", "timed out", "cancelled".
    QString describe() const;
};

// Runs the child to its end on the calling thread (a worker's, never the user interface's).
// `cancel`, when set meanwhile, kills it. `onOutput` hears what the child writes to stdout as
// it comes, on this thread (the result still holds all of it).
ProcessResult runProcess(const ProcessSpec& spec, const std::atomic<bool>* cancel = nullptr,
                         const std::function<void(const QByteArray&)>& onOutput = {});

// A child run on a thread of its own; `done` is called on `context`'s thread afterwards
// (not at all when `context` is gone). Cancel through the returned flag.
std::shared_ptr<std::atomic<bool>> startProcess(const ProcessSpec& spec, QObject* context,
                                                std::function<void(const ProcessResult&)> done);

// Runs `work` on a thread of its own and `done` with its result on `context`'s thread.
void runInBackground(QObject* context, std::function<ProcessResult()> work,
                     std::function<void(const ProcessResult&)> done);

// The MP3 encoder (Debian's `lame`): `wav` to `mp3`, at a bit rate that keeps speech clear.
ProcessSpec mp3Encoder(const QString& wav, const QString& mp3);
// The same encoder decoding `mp3` to `wav`.
ProcessSpec mp3Decoder(const QString& mp3, const QString& wav);

}  // namespace platform
