#include "speaker/app/runtime.h"

#include "platform/audio/tone.h"
#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "platform/speech/speechengine.h"
#include "platform/trace/asrunlog.h"
#include "speaker/core/speechaudio.h"

#include <QCoreApplication>

namespace app {

Runtime::Runtime(platform::Clock& clock, platform::Prompter& prompter, const QString& programDir,
                 std::unique_ptr<platform::AudioEngine> audio)
    : trace_(clock), audio_(std::move(audio)) {
    if (audio_) speechOutput_ = std::make_shared<core::AudioSpeechOutput>(*audio_, clock);
    speech_ = std::make_unique<platform::SpeechEngine>(speechOutput_);
    services_.wire(programDir, clock, prompter, trace_, audio_.get());
    // Staged next to the program, like everything it uses.
    services_.simProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/speaker-sim");
    services_.speech = speech_.get();
    if (speechOutput_)
        services_.setSpeechTarget = [out = speechOutput_](std::optional<double> lufs) {
            out->setTarget(lufs);
        };
    services_.beep = [this](int hz, int ms) { beep(hz, ms); };
    services_.programPath = services_.programFile(QStringLiteral("speaker"));
    setPowerControl(std::make_unique<platform::RecordingPowerControl>());
}

void Runtime::setPowerControl(std::unique_ptr<platform::PowerControl> power) {
    power_ = std::move(power);
    services_.power = power_.get();
}

Runtime::~Runtime() {
    speech_.reset();  // before the output it speaks to
    if (audio_ && beepStream_) audio_->release(beepStream_);
}

void Runtime::writeAsRunLog() {
    if (asRunLog_) return;
    asRunLog_ = std::make_shared<platform::AsRunLog>(services_.programFile(QStringLiteral("logs")));
    services_.asRunLog = asRunLog_.get();
    // The sink shares the log, so an event recorded while the runtime goes still finds it.
    trace_.addSink([log = asRunLog_](const QJsonObject& event) { log->append(event); });
}

void Runtime::beep(int hz, int ms) {
    trace_.record(QStringLiteral("beep"), {{QStringLiteral("hz"), hz}, {QStringLiteral("ms"), ms}});
    if (!audio_) return;
    // One beep at a time on a stream of its own; the previous one has long ended.
    if (beepStream_) audio_->release(beepStream_);
    beepStream_ = audio_->openMemory(platform::toneWav(hz, ms));
    if (beepStream_) audio_->play(beepStream_);
}

}  // namespace app
