/*
 * Writes the engine's 22050 Hz mono 16-bit sound into a WAV file through libsndfile. When the
 * file's rate differs, the sound first passes through a libsoxr resampler, and for stereo files
 * each sample is doubled. write() and close() both take mutex_, and fail() keeps only the first
 * error, after which writes are skipped. close() drains the resampler, completes the file, and
 * reports whether any step failed.
 */
#include "platform/speech/wavfileoutput.h"

#include "common/sndfilelock.h"

#include <QFile>

#include <sndfile.h>
#include <soxr.h>

#include <cmath>

namespace platform {

WavFileSpeechOutput::WavFileSpeechOutput(const QString& path, WavFormat format) : format_(format) {
    SF_INFO info{};
    info.samplerate = format_.rate;
    info.channels = format_.channels;
    // 8-bit files use unsigned 8-bit PCM; libsndfile converts the 16-bit samples given to
    // sf_writef_short() to the file's width.
    info.format = SF_FORMAT_WAV | (format_.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    {
        const auto lock = common::lockSndfileOpen();
        file_ = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        // sf_strerror(nullptr) gives the error of the last failed open; it is read while the lock
        // is still held.
        if (!file_) error_ = QString::fromLocal8Bit(sf_strerror(nullptr));
    }
    if (!file_) {
        failed_ = true;
        return;
    }
    // At the speech rate no resampler is created, and write() passes samples straight to the file.
    if (format_.rate != kSpeechSampleRate) {
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        // Medium quality: clean for speech and far faster than the synthesis it follows.
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
        resampler_ =
            soxr_create(kSpeechSampleRate, format_.rate, 1, &error, &io, &quality, nullptr);
        if (!resampler_) fail(QString::fromLocal8Bit(error ? error : "no resampler"));
    }
}

WavFileSpeechOutput::~WavFileSpeechOutput() {
    close();
}

bool WavFileSpeechOutput::isOpen() const {
    std::lock_guard lk(mutex_);
    return file_ != nullptr;
}

void WavFileSpeechOutput::fail(const QString& why) {
    if (failed_) return;
    failed_ = true;
    error_ = why;
}

void WavFileSpeechOutput::writeFrames(const int16_t* mono, size_t frames) {
    if (frames == 0) return;
    const int16_t* data = mono;
    if (format_.channels == 2) {
        interleaved_.resize(frames * 2);
        // Each mono sample goes to both channels; interleaved_ is reused between calls.
        for (size_t i = 0; i < frames; ++i) interleaved_[2 * i] = interleaved_[2 * i + 1] = mono[i];
        data = interleaved_.data();
    }
    const sf_count_t n = sf_writef_short(file_, data, static_cast<sf_count_t>(frames));
    // frames_ counts only frames actually written, so a short write still adds the part that made
    // it.
    frames_ += n > 0 ? static_cast<size_t>(n) : 0;
    if (n != static_cast<sf_count_t>(frames)) fail(QString::fromLocal8Bit(sf_strerror(file_)));
}

void WavFileSpeechOutput::write(const int16_t* samples, size_t count) {
    std::lock_guard lk(mutex_);
    if (!file_ || failed_ || count == 0) return;
    if (!resampler_) {
        writeFrames(samples, count);
        return;
    }
    const double ratio = double(format_.rate) / kSpeechSampleRate;
    // Room for the resampled count plus slack. Example: 1000 samples to a 44100 Hz file (ratio 2)
    // gives room for 2064.
    resampled_.resize(size_t(std::ceil(double(count) * ratio)) + 64);
    size_t done = 0;
    const soxr_error_t error = soxr_process(resampler_, samples, count, nullptr, resampled_.data(),
                                            resampled_.size(), &done);
    if (error) return fail(QString::fromLocal8Bit(error));
    // done is the number soxr produced, which can be fewer than the ratio suggests while it holds
    // samples back.
    writeFrames(resampled_.data(), done);
}

bool WavFileSpeechOutput::close() {
    std::lock_guard lk(mutex_);
    if (resampler_) {
        // Drains what the resampler still holds.
        if (file_ && !failed_) {
            resampled_.resize(4096);
            size_t done = 0;
            do {
                done = 0;
                // Null input with zero length tells soxr that input has ended; the loop collects
                // held samples until none remain.
                if (soxr_process(resampler_, nullptr, 0, nullptr, resampled_.data(),
                                 resampled_.size(), &done))
                    break;
                writeFrames(resampled_.data(), done);
            } while (done > 0 && !failed_);
        }
        soxr_delete(resampler_);
        resampler_ = nullptr;
    }
    if (file_) {
        sf_write_sync(file_);
        if (sf_close(file_) != 0) fail(QStringLiteral("the file could not be completed"));
        file_ = nullptr;
    }
    return !failed_;
}

QString WavFileSpeechOutput::errorText() const {
    std::lock_guard lk(mutex_);
    return error_;
}

size_t WavFileSpeechOutput::framesWritten() const {
    std::lock_guard lk(mutex_);
    return frames_;
}

}  // namespace platform
