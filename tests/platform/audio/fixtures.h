#pragma once
// Sound files made by the tests themselves: tones written with libsndfile, MP3 through lame.

#include <QProcess>
#include <QString>

#include <optional>
#include <vector>

namespace audiotest {

struct Tone {
    double seconds = 2.0;
    int rate = 44100;
    int channels = 2;
    double freq = 440.0;
    double amplitude = 0.5;
    int format = 0;  // libsndfile format; 0 means 16-bit WAV
};

// Writes the tone to `path`; false when it cannot.
bool writeTone(const QString& path, const Tone& tone);
std::vector<float> toneSamples(const Tone& tone);
// Writes interleaved samples (`format` as for Tone).
bool writeSamples(const QString& path, int rate, int channels, const std::vector<float>& samples,
                  int format = 0);
// The integrated loudness ffmpeg's ebur128 filter gives the file (a mono file counted on both
// loudspeakers with `dualMono`); nothing when ffmpeg is missing or fails.
std::optional<double> ffmpegLoudness(const QString& path, bool dualMono = false);
// Encodes `wav` to `mp3` with the lame program.
bool encodeMp3(const QString& wav, const QString& mp3);

struct Sound {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    long long frames() const { return channels ? (long long)samples.size() / channels : 0; }
};
Sound readSound(const QString& path);

// Root mean square of samples [from, to) (frames), all channels.
double rms(const Sound& s, long long fromFrame, long long toFrame);
double rms(const short* samples, std::size_t count);

// A private PulseAudio server with a null sink "priv" as its default sink, on a socket of its own
// in `dir`, which a test can take away (as a crash would) and bring back. When the environment
// names PipeWire's start script (SPEAKER_TEST_PIPEWIRE), it is PipeWire's PulseAudio server.
class PrivateServer {
public:
    explicit PrivateServer(const QString& dir) : dir_(dir) {}
    ~PrivateServer() { stop(); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    QByteArray address() const;
    // Starts the server and waits until it answers; false when it does not.
    bool start();
    void stop();

private:
    QString dir_;
    QProcess process_;
};

}  // namespace audiotest
