/*
 * Plays one file for trial listening through the services' audio engine, at the gain the loudness
 * library gives that file, so it sounds as it will when it rings. open first closes any earlier
 * file, then opens the new one and starts it from the beginning; play restarts it, stop halts it,
 * and close stops it and releases the handle, which the destructor also does. Starts and stops are
 * recorded to the trace when there is one.
 */
#include <QStringList>

#include "platform/audio/loudness.h"
#include "platform/trace/trace.h"
#include "speaker/core/loudness.h"
#include "speaker/core/services.h"
#include "speaker/timetables/timetables.h"

namespace timetables {

namespace {
void note(core::Services& services, const char* ev, const QString& file) {
    if (services.trace)
        services.trace->record(QString::fromLatin1(ev), {{QStringLiteral("file"), file}});
}
}  // namespace

Audition::Audition(core::Services& services) : services_(services) {}

Audition::~Audition() {
    close();
}

bool Audition::open(const QString& path) {
    close();
    if (!services_.audio) return false;
    handle_ = services_.audio->openFile(path);
    // A refused open leaves handle_ at 0 and path_ empty from the close above.
    if (!isOpen()) {
        handle_ = 0;
        return false;
    }
    path_ = path;
    // Heard as the bell will sound.
    if (services_.loudness)
        services_.audio->setGain(handle_,
                                 platform::dbToLinear(services_.loudness->levelFor(path).gainDb));
    play();
    return true;
}

void Audition::play() {
    if (!isOpen()) return;
    services_.audio->setPosition(handle_, 0);
    services_.audio->play(handle_);
    note(services_, "audition.play", path_);
}

void Audition::stop() {
    if (!isOpen()) return;
    // The state is read before stopping, so a stop is traced only when it halted playback.
    const bool playing = services_.audio->state(handle_) == platform::AudioEngine::State::Playing;
    services_.audio->stop(handle_);
    if (playing) note(services_, "audition.stop", path_);
}

void Audition::close() {
    if (!isOpen()) return;
    stop();
    services_.audio->release(handle_);
    handle_ = 0;
    path_.clear();
}

}  // namespace timetables
