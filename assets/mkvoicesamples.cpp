// Synthesises the voice samples of the voice notice at build time: a sentence in each of the
// engine's featured languages, written as WAV files into the folder given.
#include "platform/speech/speechengine.h"
#include "platform/speech/wavfileoutput.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkvoicesamples FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const struct {
        const char* file;
        const char* language;  // the voice's language code begins with this
        const char* text;
    } samples[] = {
        {"mandarin.wav", "cmn", "各位同学，早上好。这是普通话语音的试听效果。"},
        {"cantonese.wav", "yue", "各位同學，早晨。呢個係粵語語音嘅試聽效果。"},
        {"english.wav", "en", "Good morning. This is a sample of the English voice."},
    };
    platform::SpeechEngine engine;
    for (const auto& s : samples) {
        int voice = -1;
        for (size_t i = 0; i < engine.voices().size() && voice < 0; ++i)
            if (engine.voices()[i].language.startsWith(QLatin1String(s.language))) voice = int(i);
        auto file = std::make_shared<platform::WavFileSpeechOutput>(folder + QLatin1Char('/') +
                                                                    QLatin1String(s.file));
        // A language the build machine cannot speak gets a silent sample rather than none.
        if (voice >= 0) {
            engine.setOutput(file);
            engine.selectVoice(voice);
            engine.speak(QString::fromUtf8(s.text));
            engine.reset();
        }
        if (!file->close()) {
            std::fprintf(stderr, "cannot write %s\n", s.file);
            return 1;
        }
    }
    return 0;
}
