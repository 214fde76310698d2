// The speech export, each figure as a ratio measured in this run on the same 10 000 characters
// of Chinese with the same Mandarin voice:
//  - the export to WAV (default format, 32 kHz 8-bit, resampled) against `espeak-ng -w`;
//  - the export to MP3 (from 22 kHz 16-bit, the engine's and espeak-ng's own format) against
//    `espeak-ng -w` followed by `lame` with the same options.
#include "bench/support/measure.h"
#include "platform/speech/speechengine.h"
#include "platform/system/process.h"
#include "speaker/speech/exportformats.h"
#include "speaker/speech/exportjob.h"
#include "tests/support/chinesetext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// The id is compared with the ids in probe.voices(). The matching index, not the id, goes into
// ExportRequest.
constexpr const char* kVoice = "sit/cmn-Latn-pinyin";
constexpr int kRuns = 2;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString text = testsupport::chineseText(10000);
    const QString textFile = dir.filePath(QStringLiteral("text.txt"));
    {
        QFile f(textFile);
        // The text is also written as UTF-8 so that espeak-ng reads the same characters through
        // -f.
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0) return 1;
    }
    platform::SpeechEngine probe;
    int voice = -1;
    for (size_t i = 0; i < probe.voices().size(); ++i)
        if (probe.voices()[i].id == QLatin1String(kVoice)) voice = static_cast<int>(i);
    if (!probe.available() || voice < 0) {
        std::fprintf(stderr, "the voice %s is not available\n", kVoice);
        return 1;
    }

    // cancel is never set, so every export runs to the end.
    std::atomic<bool> cancel{false};
    double seconds = 0;
    // With mp3 false the MP3 path is empty and only the WAV is made. seconds keeps the speech
    // length reported by the last run.
    auto ours = [&](bool mp3) {
        return benchsupport::bestMs(kRuns, [&] {
            speech::ExportRequest r{text,
                                    voice,
                                    0,
                                    speech::exportFormat(speech::kDefaultExportFormat),
                                    dir.filePath("ours.wav"),
                                    mp3 ? dir.filePath("ours.mp3") : QString()};
            const speech::ExportResult result = speech::runExport(r, cancel, {});
            seconds = result.seconds;
            // A failed export makes the run fail; the negative best times checked below stand for
            // such failures.
            return result.ok();
        });
    };
    const QString theirsWav = dir.filePath(QStringLiteral("theirs.wav"));
    auto espeak = [&] {
        return platform::runProcess(
                   {QStringLiteral("espeak-ng"),
                    {QStringLiteral("-v"), QString::fromLatin1(kVoice), QStringLiteral("-w"),
                     theirsWav, QStringLiteral("-f"), textFile},
                    {},
                    -1})
            .ok();
    };
    const double oursWav = ours(false);
    const double oursMp3 = ours(true);
    const double theirs = benchsupport::bestMs(kRuns, espeak);
    // The MP3 reference times espeak-ng again before lame, so both MP3 figures include the
    // synthesis as well as the encoding.
    const double theirsMp3 = benchsupport::bestMs(kRuns, [&] {
        return espeak() &&
               platform::runProcess(platform::mp3Encoder(theirsWav, dir.filePath("theirs.mp3")))
                   .ok();
    });
    if (oursWav < 0 || oursMp3 < 0 || theirs < 0 || theirsMp3 < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("text: %lld characters, %.1f s of speech (best of %d runs)\n",
                static_cast<long long>(text.size()), seconds, kRuns);
    std::printf("export to WAV (32 kHz 8-bit) / espeak-ng -w:          %.2f (target <= 1.2)\n",
                oursWav / theirs);
    // Each ratio compares our time with the outside tools' time for the same output; 1.2 means 20%
    // slower.
    std::printf("export to MP3 / espeak-ng -w then lame:                %.2f (target <= 1.2)\n",
                oursMp3 / theirsMp3);
    std::printf("  (ours %.0f / %.0f ms, espeak-ng %.0f ms, with lame %.0f ms)\n", oursWav, oursMp3,
                theirs, theirsMp3);
    return 0;
}
