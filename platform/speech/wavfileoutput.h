#pragma once
// Writes the speech into a WAV file: the export of a text to a sound file. Every utterance
// spoken while it is the engine's output is appended, converted to the file's format (rate by
// libsoxr's resampler, width, channels) as it arrives.

#include "platform/speech/speechoutput.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

struct sf_private_tag;
struct soxr;

namespace platform {

struct WavFormat {
    int rate = kSpeechSampleRate;
    int bits = 16;     // 8 or 16
    int channels = 1;  // 1 or 2
    bool operator==(const WavFormat&) const = default;
};

class WavFileSpeechOutput : public SpeechOutput {
public:
    // Creates (or truncates) `path`; check isOpen().
    explicit WavFileSpeechOutput(const QString& path, WavFormat format = {});
    ~WavFileSpeechOutput() override;
    WavFileSpeechOutput(const WavFileSpeechOutput&) = delete;
    WavFileSpeechOutput& operator=(const WavFileSpeechOutput&) = delete;

    bool isOpen() const;
    // Completes the file. False when it could not be created or a write failed (disk full),
    // so that the export does not announce a file it has not written.
    bool close();
    QString errorText() const;
    // Frames written in the file's rate.
    size_t framesWritten() const;
    const WavFormat& format() const { return format_; }

    void write(const int16_t* samples, size_t count) override;

private:
    void writeFrames(const int16_t* mono, size_t frames);  // with mutex_ held
    void fail(const QString& why);                         // with mutex_ held

    mutable std::mutex mutex_;
    WavFormat format_;
    sf_private_tag* file_ = nullptr;
    soxr* resampler_ = nullptr;
    std::vector<int16_t> resampled_;
    std::vector<int16_t> interleaved_;
    bool failed_ = false;
    QString error_;
    size_t frames_ = 0;
};

}  // namespace platform
