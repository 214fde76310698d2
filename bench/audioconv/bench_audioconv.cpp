// The converter against lame run on the same files one after another, in the same run:
// 8 WAV files of 60 s (44.1 kHz stereo), WAV to MP3. Prints the wall-time ratio and the target
// (1.1 ÷ cores).

#include "audioconv/converter.h"
#include "platform/system/encoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdio>

namespace {

// Writes 16-bit stereo PCM at 44.1 kHz with 4 bytes per frame. For 60 s that is 2 646 000 frames
// and 10 584 000 data bytes, behind a 44-byte RIFF header.
bool writeWav(const QString& path, int seconds, int seed) {
    const quint32 frames = quint32(seconds) * 44100;
    QByteArray data(int(frames * 4), Qt::Uninitialized);
    auto* s = reinterpret_cast<qint16*>(data.data());
    quint32 noise = 12345u + quint32(seed);
    for (quint32 i = 0; i < frames; ++i) {
        // noise >> 20 keeps 12 bits (0 to 4095); subtracting 2048 centres it on zero.
        noise = noise * 1664525u + 1013904223u;  // a little noise, so the encoder has work
        const double t = double(i) / 44100;
        // Each seed gets its own pitch, 220 Hz for seed 0 up to 500 Hz for seed 7. The peak is at
        // most 6000 + 3000 + 2048 = 11 048, which fits qint16.
        const double v = 6000 * std::sin(2 * M_PI * (220 + 40 * seed) * t) +
                         3000 * std::sin(2 * M_PI * 660 * t) + double(noise >> 20) - 2048;
        s[2 * i] = qint16(v);
        s[2 * i + 1] = qint16(-v);
    }
    QByteArray h(44, 0);
    h.replace(0, 4, "RIFF");
    // The RIFF size is the file size minus its first 8 bytes: 36 header bytes plus the data.
    qToLittleEndian<quint32>(36 + data.size(), h.data() + 4);
    h.replace(8, 8, "WAVEfmt ");
    qToLittleEndian<quint32>(16, h.data() + 16);
    qToLittleEndian<quint16>(1, h.data() + 20);
    qToLittleEndian<quint16>(2, h.data() + 22);
    qToLittleEndian<quint32>(44100, h.data() + 24);
    // The byte rate is 44 100 × 4 = 176 400, and the block align of 4 is 2 channels × 2 bytes.
    qToLittleEndian<quint32>(176400, h.data() + 28);
    qToLittleEndian<quint16>(4, h.data() + 32);
    qToLittleEndian<quint16>(16, h.data() + 34);
    h.replace(36, 4, "data");
    qToLittleEndian<quint32>(quint32(data.size()), h.data() + 40);
    QFile f(path);
    // Succeeds only when the file opens and every header and data byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(h + data) == h.size() + data.size();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!platform::encoderAvailable()) {
        std::puts("bench_audioconv: lame is not installed");
        return 1;
    }
    constexpr int kFiles = 8;
    constexpr int kSeconds = 60;
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        files << dir.filePath(QStringLiteral("track %1.wav").arg(i));
        if (!writeWav(files.back(), kSeconds, i)) return 1;
    }

    // The reference: lame on each file, one after another.
    QElapsedTimer timer;
    timer.start();
    for (const QString& f : files) {
        const platform::ProcessResult r =
            platform::runProcess({platform::encoderProgram(),
                                  {QStringLiteral("--quiet"), f,
                                   dir.filePath(QFileInfo(f).completeBaseName() + ".ref.mp3")},
                                  dir.path(),
                                  -1});
        if (!r.ok()) return 1;
    }
    const double sequential = timer.elapsed() / 1000.0;

    audioconv::Converter converter;
    QEventLoop loop;
    int failed = 0;
    // The handler is connected before start so that finished cannot be missed. Its second int is
    // kept in failed, and any nonzero value ends the run with 1.
    QObject::connect(&converter, &audioconv::Converter::finished, &loop, [&](int, int f) {
        failed = f;
        loop.quit();
    });
    timer.restart();
    converter.start(files, audioconv::Direction::WavToMp3);
    loop.exec();
    const double ours = timer.elapsed() / 1000.0;
    if (failed) return 1;

    const int cores = audioconv::Converter::parallelLimit();
    std::printf("audioconv: %d WAV files of %d s to MP3 on %d cores\n", kFiles, kSeconds, cores);
    std::printf("  lame one after another: %.2f s\n  converter:              %.2f s\n", sequential,
                ours);
    // The target is 1.1 divided by the core count: with 8 cores, 0.1375, an even split over all
    // cores with 10% slack.
    std::printf("  ratio converter / sequential: %.3f (target <= %.3f)\n", ours / sequential,
                1.1 / cores);
    return 0;
}
