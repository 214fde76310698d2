/*
 * Helpers the audio tests use to make, read and measure sound. Tones are computed as interleaved
 * float samples and written with libsndfile; MP3s come from running lame; loudness comes from
 * running ffmpeg's ebur128 filter and parsing its summary. Files read back become a Sound, for RMS
 * checks. PrivateServer starts a PulseAudio server, or the PipeWire script named by
 * SPEAKER_TEST_PIPEWIRE, in a session of its own with its runtime and state under its directory.
 * It then polls pactl until the null sink "priv" is the default, and on stop kills the whole
 * process group.
 */
#include "fixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <numbers>

namespace audiotest {

bool writeSamples(const QString& path, int rate, int channels, const std::vector<float>& samples,
                  int format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    // A format of 0 selects 16-bit PCM WAV; libsndfile converts the floats to it when writing.
    info.format = format ? format : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f) return false;
    // Integer division drops a trailing partial frame. Success needs every whole frame written,
    // and the file is closed in either case.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    sf_close(f);
    return ok;
}

std::vector<float> toneSamples(const Tone& tone) {
    // Frames are rounded, not truncated. For example, the default 2 s at 44100 Hz gives 88200
    // frames, or 176400 floats in stereo.
    const long long frames = std::llround(tone.seconds * tone.rate);
    std::vector<float> buf(static_cast<std::size_t>(frames * tone.channels));
    for (long long i = 0; i < frames; ++i) {
        const float v = static_cast<float>(
            tone.amplitude * std::sin(2 * std::numbers::pi * tone.freq * double(i) / tone.rate));
        for (int c = 0; c < tone.channels; ++c)
            buf[static_cast<std::size_t>(i * tone.channels + c)] = v;
    }
    return buf;
}

bool writeTone(const QString& path, const Tone& tone) {
    return writeSamples(path, tone.rate, tone.channels, toneSamples(tone), tone.format);
}

std::optional<double> ffmpegLoudness(const QString& path, bool dualMono) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostats", "-hide_banner", "-i", path, "-af",
                            dualMono ? "ebur128=dualmono=true" : "ebur128", "-f", "null", "-"});
    // The wait is up to 120 s. A timeout, a crash or a non-zero exit all give no value.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0)
        return std::nullopt;
    // The summary at the end: "Integrated loudness:" then "I:  -18.0 LUFS".
    const QString out = QString::fromUtf8(ffmpeg.readAllStandardError());
    // The search starts at the last summary header, so the loudness taken is the first "I: … LUFS"
    // after it, for example -18.0 from "I:  -18.0 LUFS".
    const qsizetype summary = out.lastIndexOf(QStringLiteral("Integrated loudness:"));
    if (summary < 0) return std::nullopt;
    static const QRegularExpression kValue(QStringLiteral("I:\\s*(-?[0-9.]+) LUFS"));
    const auto m = kValue.match(out, summary);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toDouble();
}

bool encodeMp3(const QString& wav, const QString& mp3) {
    QProcess lame;
    // Encodes at a constant 128 kbit/s. Success also requires the MP3 file to exist afterwards.
    lame.start("lame", {"--quiet", "-b", "128", wav, mp3});
    return lame.waitForFinished(60000) && lame.exitStatus() == QProcess::NormalExit &&
           lame.exitCode() == 0 && QFile::exists(mp3);
}

Sound readSound(const QString& path) {
    Sound s;
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    // On an open failure, the returned Sound has rate 0, channels 0 and no samples, so frames() is
    // 0.
    if (!f) return s;
    s.rate = info.samplerate;
    s.channels = info.channels;
    s.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(f, s.samples.data(), info.frames);
    // The buffer is shrunk to the frames actually read, which can be fewer than the header
    // promised.
    s.samples.resize(static_cast<std::size_t>(got * info.channels));
    sf_close(f);
    return s;
}

double rms(const Sound& s, long long fromFrame, long long toFrame) {
    double sum = 0;
    long long n = 0;
    // The range is over interleaved samples, [fromFrame × channels, toFrame × channels). The
    // caller keeps it within the sound, and an empty range gives 0.
    for (long long i = fromFrame * s.channels; i < toFrame * s.channels; ++i, ++n) {
        const double v = s.samples[static_cast<std::size_t>(i)];
        sum += v * v;
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

double rms(const short* samples, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    // Dividing by 32768 puts the result on the float scale: 16-bit samples peaking at 16384 give
    // about 0.354, as a float tone of amplitude 0.5 does.
    return count ? std::sqrt(sum / double(count)) / 32768.0 : 0.0;
}

namespace {
// The private PipeWire server's start script, when the test run asks for PipeWire instead of
// PulseAudio (the test script sets it in its PipeWire phase).
QString pipewireScript() {
    return qEnvironmentVariable("SPEAKER_TEST_PIPEWIRE");
}
}  // namespace

QByteArray PrivateServer::address() const {
    // PipeWire's PulseAudio server puts its socket in pulse/ under the runtime directory, while
    // PulseAudio is told explicitly to use dir_/native. The "unix:" form is what PULSE_SERVER
    // takes.
    const QString socket = pipewireScript().isEmpty() ? dir_ + "/native" : dir_ + "/pulse/native";
    return "unix:" + socket.toUtf8();
}

bool PrivateServer::start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The runtime, state and home directories all point into dir_, so the server keeps nothing
    // elsewhere. PULSE_SERVER is removed so the new server does not take up an existing one's
    // address.
    env.insert("PULSE_RUNTIME_PATH", dir_);
    env.insert("PULSE_STATE_PATH", dir_);
    env.insert("HOME", dir_);
    env.remove("PULSE_SERVER");
    process_.setProcessEnvironment(env);
    // Its own process group, so that stop() takes away every process of the server at once.
    process_.setChildProcessModifier([] { ::setsid(); });
    if (const QString script = pipewireScript(); !script.isEmpty()) {
        process_.start("bash", {script, dir_, "priv"});
    } else {
        process_.start(
            "pulseaudio",
            {"--daemonize=no", "--use-pid-file=false", "-n", "--exit-idle-time=-1",
             "--load=module-null-sink sink_name=priv",
             "--load=module-native-protocol-unix socket=" + dir_ + "/native auth-anonymous=1"});
    }
    if (!process_.waitForStarted(5000)) return false;
    // Polls up to 100 times, each pactl run getting up to 2 s plus a 100 ms pause. It gives up at
    // once if the server process has exited.
    for (int i = 0; i < 100; ++i) {
        QProcess info;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // pactl is pointed at this server's socket, not at whatever PULSE_SERVER the test run has.
        e.insert("PULSE_SERVER", QString::fromUtf8(address()));
        info.setProcessEnvironment(e);
        info.start("pactl", {"info"});
        // Ready once the null sink is the default one (PipeWire's is loaded after its start).
        if (info.waitForFinished(2000) && info.exitCode() == 0 &&
            info.readAllStandardOutput().contains("Default Sink: priv"))
            return true;
        if (process_.state() == QProcess::NotRunning) return false;
        QThread::msleep(100);
    }
    return false;
}

void PrivateServer::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    // As a crash would: no goodbye to the clients.
    // Never a group id of 0, which would be the test's own group.
    if (const auto pid = static_cast<pid_t>(process_.processId()); pid > 0) ::kill(-pid, SIGKILL);
    process_.waitForFinished(5000);
}

}  // namespace audiotest
