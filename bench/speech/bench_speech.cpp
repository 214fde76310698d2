// Figures of the speech engine, each as a ratio measured in this run, on the same 2000
// characters of Chinese written to a WAV file with the same Mandarin voice:
//  - our in-process engine against the `espeak-ng` program (also against the program with its
//    start-up, measured on a one-character text, taken off);
//  - our real-time factor: synthesis time over the duration of the speech.
#include "bench/support/measure.h"
#include "platform/speech/speechengine.h"
#include "platform/speech/wavfileoutput.h"
#include "tests/support/chinesetext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The same voice id is used for the engine and the espeak-ng program.
constexpr const char* kVoice = "sit/cmn-Latn-pinyin";
constexpr int kRuns = 5;

// True only when espeak-ng finishes within five minutes, exits normally and returns 0.
bool runProgram(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("espeak-ng"), args);
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString textFile = dir.filePath(QStringLiteral("text.txt"));
    const QString shortFile = dir.filePath(QStringLiteral("short.txt"));
    const QString text = testsupport::chineseText(2000);
    // Both texts are written as UTF-8; the one-character file measures little more than the
    // program's start-up.
    for (const auto& [path, content] :
         {std::pair{textFile, text}, {shortFile, QStringLiteral("好")}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    platform::SpeechEngine engine;
    int voice = -1;
    // Finds the index of the voice with the wanted id; -1 stays if none matches.
    for (size_t i = 0; i < engine.voices().size(); ++i)
        if (engine.voices()[i].id == QLatin1String(kVoice)) voice = static_cast<int>(i);
    if (!engine.available() || voice < 0 || !engine.selectVoice(voice)) {
        std::fprintf(stderr, "the voice %s is not available\n", kVoice);
        return 1;
    }

    size_t frames = 0;
    // Each run writes a new WAV file; the time covers synthesis and closing the file, and frames
    // keeps the count from the last run.
    const double ours = benchsupport::bestMs(kRuns, [&] {
        auto file = std::make_shared<platform::WavFileSpeechOutput>(dir.filePath("ours.wav"));
        engine.setOutput(file);
        engine.speakAsync(text);
        const bool ok = engine.waitUntilDone() && file->close();
        frames = file->framesWritten();
        return ok;
    });
    const QString theirsWav = dir.filePath(QStringLiteral("theirs.wav"));
    const double theirs = benchsupport::bestMs(kRuns, [&] {
        return runProgram({"-v", kVoice, "-w", theirsWav, "-f", textFile});
    });
    // The one-character run stands for the program's fixed start-up cost.
    const double startup = benchsupport::bestMs(kRuns, [&] {
        return runProgram({"-v", kVoice, "-w", theirsWav, "-f", shortFile});
    });
    // Zero frames would make the speech duration and real-time factor meaningless.
    if (ours < 0 || theirs < 0 || startup < 0 || frames == 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    // Speech duration in seconds from the written frames and the engine's sample rate.
    const double speechSeconds = double(frames) / platform::kSpeechSampleRate;
    std::printf("text: %lld characters, %.1f s of speech (best of %d runs)\n",
                static_cast<long long>(text.size()), speechSeconds, kRuns);
    std::printf("synthesis to WAV, ours / espeak-ng program:            %.2f (target <= 1.2)\n",
                ours / theirs);
    std::printf("synthesis to WAV, ours / program without its start-up:  %.2f\n",
                ours / std::max(theirs - startup, 1e-3));
    std::printf("  (ours %.0f ms, program %.0f ms, its start-up %.0f ms)\n", ours, theirs, startup);
    // For example 3000 ms of synthesis for 150 s of speech gives 3 / 150 = 0.02.
    std::printf("real-time factor (synthesis time / speech duration):   %.4f\n",
                ours / 1000.0 / speechSeconds);
    return 0;
}
