/*
 * Runs recording without any widgets, through the audio engine, clock, trace and loudness service
 * in core::Services. A capture callback appends samples to a RecordingBuffer shared with the
 * capture thread. stop takes the finished WAV into wav_, which then feeds playback, a Temp.wav
 * copy and saves. The Temp.wav copy and each save run on the global thread pool while the clock is
 * held. Their results come back as calls queued on the application object, which release the clock
 * and record trace events. A QPointer drops those results if the Recorder is already gone.
 */
#include "speaker/recorder/recorder.h"

#include "common/filepublish.h"
#include "common/poolhandoff.h"
#include "platform/clock/clock.h"
#include "platform/system/encoder.h"
#include "platform/trace/trace.h"
#include "speaker/core/loudness.h"
#include "speaker/core/services.h"
#include "speaker/recorder/recordingbuffer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>
#include <QThreadPool>

#include <utility>

namespace recorder {
namespace {
constexpr char kSaveKey = 0;  // its address names the hand-off of a save to the pool
constexpr char kTempKey = 0;  // and this one the hand-off of the Temp.wav copy
}  // namespace

// A limitBytes of 0 or below gives the buffer's own default bound.
Recorder::Recorder(core::Services& services, qint64 limitBytes, QObject* parent)
    : QObject(parent),
      services_(services),
      buffer_(limitBytes > 0 ? std::make_shared<RecordingBuffer>(limitBytes)
                             : std::make_shared<RecordingBuffer>()) {}

// Discarding also stops a running capture, so the capture callback is not left running after the
// Recorder is gone.
Recorder::~Recorder() {
    discard();
}

// Without an audio engine there are no inputs, and selectInput and setLevel do nothing.
std::vector<platform::AudioEngine::CaptureInput> Recorder::inputs() const {
    if (!services_.audio) return {};
    return services_.audio->captureInputs();
}

bool Recorder::selectInput(int index) {
    return services_.audio && services_.audio->setCaptureInput(index, true);
}

void Recorder::setLevel(int index, int percent) {
    // The slider's 0–100 becomes 0.0–1.0, for example 50 becomes 0.5.
    if (services_.audio) services_.audio->setCaptureLevel(index, percent / 100.0f);
}

// Returns false when there is no engine, a capture already runs, the buffer cannot be prepared or
// the capture cannot start. It first forgets the previous recording and its playback.
bool Recorder::start(const QString& inputName) {
    if (!services_.audio || recording()) return false;
    releasePlayback();
    wav_.clear();
    if (!buffer_->prepare()) return false;
    // The buffer is shared with the capture thread, which may still deliver a block while the
    // capture ends.
    std::shared_ptr<RecordingBuffer> buffer = buffer_;
    capture_ = services_.audio->startCapture([buffer](const qint16* samples, std::size_t frames) {
        return buffer->append(samples, frames);
    });
    // Handles below kFirstHandle mean failure. capture_ goes back to 0 so recording() stays false.
    if (capture_ < platform::AudioEngine::kFirstHandle) {
        capture_ = 0;
        return false;
    }
    if (services_.trace)
        services_.trace->record(QStringLiteral("record.start"),
                                {{QStringLiteral("input"), inputName}});
    return true;
}

bool Recorder::full() const {
    return buffer_->full();
}

qint64 Recorder::recordingBytes() const {
    return buffer_->dataBytes();
}

void Recorder::stop() {
    if (!recording()) return;
    // Read before ending the capture, for the trace's full field.
    const bool full = buffer_->full();
    services_.audio->stopCapture(capture_);  // a capture ended by the bound is already over
    capture_ = 0;
    wav_ = buffer_->takeWav();
    if (services_.trace)
        services_.trace->record(QStringLiteral("record.stop"),
                                {{QStringLiteral("bytes"), dataBytes()},
                                 {QStringLiteral("seconds"), seconds()},
                                 {QStringLiteral("full"), full}});
    // An empty capture leaves the previous Temp.wav as it was.
    if (dataBytes() > 0) keepAsTemp(wav_);
}

QString Recorder::tempPath() const {
    return services_.programFile(QStringLiteral("Temp.wav"));
}

// While a write runs, only the newest waiting recording is kept. If three recordings finish during
// one write, only the third is written next.
void Recorder::keepAsTemp(const QByteArray& wav) {
    // One write at a time, so an older recording never lands over a newer one.
    if (keepingTemp_) {
        nextTemp_ = wav;
        return;
    }
    keepingTemp_ = true;
    services_.clock->hold();  // virtual time waits for the copy, as for a save
    QPointer<Recorder> self(this);
    const QString path = tempPath();
    std::function<void()> task = [self, wav, path] {
        common::takeOver(&kTempKey);
        const bool ok = common::writeFileWhole(path, wav);
        // Queued to the application object so the flags, clock and signal are touched on the main
        // thread, not the worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, ok, path] {
                if (!self) return;
                self->keepingTemp_ = false;
                self->services_.clock->release();
                if (self->services_.trace)
                    self->services_.trace->record(
                        QStringLiteral("record.temp"),
                        {{QStringLiteral("file"), path},
                         {QStringLiteral("status"),
                          ok ? QStringLiteral("ok") : QStringLiteral("disk")}});
                emit self->tempKept(ok);
                // self is tested again because a slot on tempKept may destroy the Recorder.
                if (self && !self->nextTemp_.isEmpty())
                    self->keepAsTemp(std::exchange(self->nextTemp_, {}));
            },
            Qt::QueuedConnection);
    };
    common::handOff(&kTempKey);
    QThreadPool::globalInstance()->start(std::move(task));
}

qint64 Recorder::dataBytes() const {
    // The WAV holds a header followed by samples, so this is its size less the header, or 0 with
    // no recording.
    return wav_.isEmpty() ? 0 : wav_.size() - RecordingBuffer::kHeaderBytes;
}

double Recorder::seconds() const {
    return double(dataBytes()) / double(RecordingBuffer::kBytesPerSecond);
}

bool Recorder::preparePlayback() {
    // The old stream is released first, so at most one playback stream exists.
    releasePlayback();
    if (!services_.audio || dataBytes() <= 0) return false;
    const platform::AudioHandle h = services_.audio->openMemory(wav_);
    if (h < platform::AudioEngine::kFirstHandle) return false;
    playback_ = h;
    return true;
}

bool Recorder::play() {
    if (!playback_) return false;
    // Stopping and rewinding makes each press play from the start, even mid-playback.
    services_.audio->stop(playback_);
    services_.audio->setPosition(playback_, 0);
    const bool ok = services_.audio->play(playback_);
    if (ok && services_.trace)
        services_.trace->record(QStringLiteral("record.play"),
                                {{QStringLiteral("seconds"), seconds()}});
    return ok;
}

void Recorder::releasePlayback() {
    if (playback_ && services_.audio) services_.audio->release(playback_);
    playback_ = 0;
}

void Recorder::discard() {
    if (recording() && services_.audio) services_.audio->stopCapture(capture_);
    capture_ = 0;
    releasePlayback();
    buffer_->clear();
    wav_.clear();
}

QString Recorder::targetName(const QString& chosen, SaveFormat format) {
    const QString suffix =
        format == SaveFormat::Mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav");
    // Example: "a.MP3" with Mp3 is kept as is, while "a.wav" with Mp3 becomes "a.wav.mp3".
    return chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix;
}

bool Recorder::save(const QString& target, SaveFormat format,
                    std::function<void(const SaveOutcome&)> done) {
    // Returns false without calling done when a save is running or there is no sound. Otherwise
    // done is called later on the main thread.
    if (saving_ || dataBytes() <= 0) return false;
    saving_ = true;
    // Virtual time waits for the save, so a rehearsal gives the same trace every time.
    services_.clock->hold();
    QPointer<Recorder> self(this);
    const QByteArray wav = wav_;  // shared, not copied; a new recording makes a new one
    std::function<void()> task = [self, wav, target, format, done = std::move(done)] {
        common::takeOver(&kSaveKey);
        const SaveOutcome outcome = saveRecording(wav, target, format);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, outcome, format, done] {
                if (!self) return;
                self->saving_ = false;
                self->services_.clock->release();
                if (self->services_.trace) {
                    // Indexed by the Status value, so its order must follow the enum: Ok, Disk,
                    // Encoder.
                    static const char* const kStatus[] = {"ok", "disk", "encoder"};
                    self->services_.trace->record(
                        QStringLiteral("record.save"),
                        {{QStringLiteral("file"), outcome.file},
                         {QStringLiteral("format"), format == SaveFormat::Mp3
                                                        ? QStringLiteral("mp3")
                                                        : QStringLiteral("wav")},
                         {QStringLiteral("status"),
                          QString::fromLatin1(kStatus[int(outcome.status)])},
                         {QStringLiteral("detail"), outcome.detail}});
                }
                // A saved recording is measured now, so it plays at the target when it is
                // played as a bell or music.
                if (outcome.ok() && self->services_.loudness)
                    self->services_.loudness->measure({outcome.file});
                if (done) done(outcome);
            },
            Qt::QueuedConnection);
    };
    common::handOff(&kSaveKey);
    QThreadPool::globalInstance()->start(std::move(task));
    return true;
}

// WAV is written directly to the target. MP3 goes through a temporary input file handed to the
// encoder, and QTemporaryFile removes that file when the function returns.
SaveOutcome saveRecording(const QByteArray& wav, const QString& target, SaveFormat format) {
    SaveOutcome out;
    out.file = target;
    if (format == SaveFormat::Wav) {
        if (!common::writeFileWhole(target, wav, &out.detail))
            out.status = SaveOutcome::Status::Disk;
        return out;
    }
    // The encoder reads the recording from a private file of its own.
    QTemporaryFile input(QDir::temp().filePath(QStringLiteral("speaker-recording-XXXXXX.wav")));
    if (!input.open() || input.write(wav) != wav.size() || !input.flush()) {
        out.status = SaveOutcome::Status::Disk;
        // The detail names the temp folder, since that is what could not be written.
        out.detail = QDir::toNativeSeparators(QDir::tempPath());
        return out;
    }
    input.close();
    const platform::EncodeResult e = platform::runEncoder({input.fileName(), target, {}, {}});
    if (!e.ok()) {
        // Encoder disk failures are reported as Disk, and any other encoder failure as Encoder.
        out.status = e.failure == platform::EncodeResult::Failure::Disk
                         ? SaveOutcome::Status::Disk
                         : SaveOutcome::Status::Encoder;
        out.detail = e.detail;
    }
    return out;
}

}  // namespace recorder

#include "moc_recorder.cpp"
