// Measuring loudness: the program's analysis (integrated loudness and true peak, on two worker
// threads as the program runs it) of 20 files of 60 s, MP3 and WAV, against ffmpeg's ebur128
// filter on the same files one after the other, as a ratio of wall times; and the largest
// difference between the two integrated loudness values.
#include "platform/audio/loudness.h"
#include "tests/platform/audio/fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kFiles = 20;
constexpr int kSeconds = 60;

bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Music-like sound at levels from loud to quiet: noise, or a chord with a tremolo.
bool makeFiles(const QTemporaryDir& dir, QStringList& files) {
    for (int i = 0; i < kFiles; ++i) {
        const QString wav = dir.filePath(QStringLiteral("f%1.wav").arg(i));
        const QString level = QString::number(0.9 / (1 + i), 'f', 3);
        const QStringList sound =
            i % 2 ? QStringList{"pinknoise"}
                  : QStringList{
                        "sine", QString::number(220 + 10 * i), "sine", "330", "tremolo", "3", "40"};
        if (!run("sox", QStringList{"-n", "-r", "44100", "-c", "2", wav, "synth",
                                    QString::number(kSeconds)} +
                            sound + QStringList{"vol", level}))
            return false;
        if (i < kFiles / 2) {
            files << wav;
            continue;
        }
        const QString mp3 = dir.filePath(QStringLiteral("f%1.mp3").arg(i));
        if (!audiotest::encodeMp3(wav, mp3)) return false;
        files << mp3;
    }
    return true;
}

// The program's analysis of every file on `threads` workers; the loudness of each.
double oursMs(const QStringList& files, int threads, std::vector<double>& lufs) {
    lufs.assign(std::size_t(files.size()), NAN);
    std::atomic<int> next{0};
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([&] {
            for (int i; (i = next++) < files.size();)
                if (auto m = platform::measureLoudness(files[i])) lufs[std::size_t(i)] = m->lufs;
        });
    for (auto& w : workers) w.join();
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList files;
    if (!makeFiles(dir, files)) {
        std::fprintf(stderr, "cannot make the files (sox, lame)\n");
        return 1;
    }
    std::vector<double> ours, single;
    const double twoMs = oursMs(files, 2, ours);
    const double oneMs = oursMs(files, 1, single);

    QElapsedTimer t;
    t.start();
    std::vector<double> reference;
    for (const QString& f : files) {
        const auto r = audiotest::ffmpegLoudness(f);
        if (!r) {
            std::fprintf(stderr, "ffmpeg failed on %s\n", qPrintable(f));
            return 1;
        }
        reference.push_back(*r);
    }
    const double ffmpegMs = double(t.nsecsElapsed()) / 1e6;

    double worst = 0;
    for (std::size_t i = 0; i < reference.size(); ++i)
        worst = std::max(worst, std::abs(ours[i] - reference[i]));
    std::printf("files: %d of %d s (%d WAV, %d MP3)\n", kFiles, kSeconds, kFiles / 2, kFiles / 2);
    std::printf("ffmpeg -af ebur128, one file after another: %.0f ms\n", ffmpegMs);
    std::printf("analysis (loudness and true peak), 2 workers: %.0f ms, ratio %.3f\n", twoMs,
                twoMs / ffmpegMs);
    std::printf("analysis (loudness and true peak), 1 worker: %.0f ms, ratio %.3f\n", oneMs,
                oneMs / ffmpegMs);
    std::printf("largest difference from ffmpeg's integrated loudness: %.2f LU\n", worst);
    return worst <= 0.5 ? 0 : 2;
}
