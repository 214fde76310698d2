/*
 * Runs convertFile for each file as a task on the Converter's own QThreadPool and collects the
 * results back on the Converter's thread. start resets the counters and queues one task per file.
 * Each task posts its FileResult through a queued call to onFileDone, which counts it, records a
 * trace entry and emits fileDone and progress, then emits finished once pending_ reaches zero.
 * pending_ also serves as the busy flag, so a new start is refused until every result has arrived.
 */
#include "audioconv/converter.h"

#include "common/poolhandoff.h"
#include "platform/trace/trace.h"

#include <QPointer>
#include <QThread>

#include <functional>

namespace audioconv {
namespace {
constexpr char kTaskKey = 0;  // its address names the hand-off of a file to the pool
}  // namespace

Converter::Converter(platform::Trace* trace, QObject* parent) : QObject(parent), trace_(trace) {
    pool_.setMaxThreadCount(parallelLimit());
    // Encoders on a threaded pool must not outlive a batch idle for long.
    pool_.setExpiryTimeout(5000);
}

// Blocks until every queued and running task has finished before the members go away.
Converter::~Converter() {
    waitForDone();
}

int Converter::parallelLimit() {
    return std::max(1, QThread::idealThreadCount());
}

void Converter::waitForDone() {
    pool_.waitForDone();
}

bool Converter::start(const QStringList& files, Direction direction) {
    if (busy() || files.isEmpty()) return false;
    // Counters are set before any task is queued, so the first result always finds pending_ equal
    // to the file count.
    pending_ = total_ = static_cast<int>(files.size());
    succeeded_ = failed_ = 0;
    emit progress(0, total_);
    // The guard lets a result posted after the Converter is destroyed be dropped instead of
    // calling into a dead object.
    QPointer<Converter> self(this);
    for (const QString& file : files) {
        std::function<void()> task = [self, file, direction] {
            common::takeOver(&kTaskKey);
            const FileResult result = convertFile(file, direction);
            QMetaObject::invokeMethod(
                self.data(),
                [self, result] {
                    if (self) self->onFileDone(result);
                },
                Qt::QueuedConnection);
        };
        // Called once per file on this thread with the same key the task passes to takeOver when
        // it starts.
        common::handOff(&kTaskKey);
        pool_.start(std::move(task));
    }
    return true;
}

void Converter::onFileDone(const FileResult& result) {
    --pending_;
    (result.ok ? succeeded_ : failed_) += 1;
    if (trace_)
        trace_->record(QStringLiteral("convert"),
                       {{QStringLiteral("file"), result.input},
                        {QStringLiteral("output"), result.output},
                        {QStringLiteral("status"),
                         result.ok ? QStringLiteral("ok") : QStringLiteral("failed")},
                        {QStringLiteral("message"), result.message}});
    emit fileDone(result);
    // With 5 files and 2 still pending, this reports 3 of 5.
    emit progress(total_ - pending_, total_);
    if (pending_ == 0) emit finished(succeeded_, failed_);
}

}  // namespace audioconv

#include "moc_converter.cpp"
