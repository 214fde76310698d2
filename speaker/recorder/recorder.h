#pragma once
// The recorder's work without its window: the capture inputs, a recording from the input that
// is on into the bounded buffer, the finished WAV in memory, its playback, and saving it as WAV
// or MP3 on a thread of its own (files appear only when complete).

#include "platform/audio/audioengine.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace core {
struct Services;
}

namespace recorder {

class RecordingBuffer;

enum class SaveFormat { Mp3, Wav };

struct SaveOutcome {
    enum class Status { Ok, Disk, Encoder };
    Status status = Status::Ok;
    QString file;
    QString detail;  // the folder or file that could not be written, or the encoder's message
    bool ok() const { return status == Status::Ok; }
};

class Recorder : public QObject {
    Q_OBJECT
public:
    explicit Recorder(core::Services& services, qint64 limitBytes = 0, QObject* parent = nullptr);
    ~Recorder() override;

    std::vector<platform::AudioEngine::CaptureInput> inputs() const;
    bool selectInput(int index);
    void setLevel(int index, int percent);

    // Starts capturing from the input that is on; false when it cannot (no input, no device).
    bool start(const QString& inputName);
    bool recording() const { return capture_ != 0; }
    // The buffer reached its bound: the capture has ended by itself.
    bool full() const;
    qint64 recordingBytes() const;  // captured so far

    // Ends the capture and finishes the WAV in memory; records record.stop. A recording that
    // holds sound is also kept as Temp.wav in the program folder (replacing the last one),
    // written on a worker; record.temp tells how that went.
    void stop();
    // Where each finished recording is kept.
    QString tempPath() const;
    // Temp.wav is being written.
    bool keepingTemp() const { return keepingTemp_; }
    // The finished recording (a complete WAV file), empty when there is none.
    const QByteArray& wav() const { return wav_; }
    qint64 dataBytes() const;
    double seconds() const;

    // Opens the playback stream over the finished recording; false when it cannot be made.
    bool preparePlayback();
    bool hasPlayback() const { return playback_ != 0; }
    bool play();

    // Ends a capture and forgets recording and playback (the window is closed).
    void discard();

    // Saves the finished recording on a thread of its own; `done` runs on this object's thread.
    // Records record.save. False when a save is already running or there is nothing to save.
    bool save(const QString& target, SaveFormat format,
              std::function<void(const SaveOutcome&)> done);
    bool saving() const { return saving_; }

    // The name the chosen name stands for: `chosen` with ".mp3"/".wav" appended unless it
    // already ends in it (letter case ignored).
    static QString targetName(const QString& chosen, SaveFormat format);

signals:
    // Temp.wav was written (ok) or could not be.
    void tempKept(bool ok);

private:
    void releasePlayback();
    void keepAsTemp(const QByteArray& wav);

    core::Services& services_;
    std::shared_ptr<RecordingBuffer> buffer_;
    platform::AudioHandle capture_ = 0;
    platform::AudioHandle playback_ = 0;
    QByteArray wav_;
    bool saving_ = false;
    bool keepingTemp_ = false;
    QByteArray nextTemp_;  // a recording finished while Temp.wav was being written: next
};

// Runs on a worker: writes `wav` as `target` (WAV) or encodes it to `target` (MP3).
SaveOutcome saveRecording(const QByteArray& wav, const QString& target, SaveFormat format);

}  // namespace recorder
