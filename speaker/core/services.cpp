/*
 * Fills the services a run shares, picks random indexes in range, and reports through the prompter
 * whether a preference save reached the disk.
 */
#include "speaker/core/services.h"

#include "common/failuretext.h"
#include "common/paths.h"
#include "platform/prompter/prompter.h"

#include <QRandomGenerator>

#include <algorithm>

namespace core {

void Services::wire(const QString& folder, platform::Clock& clockToUse, platform::Prompter& boxes,
                    platform::Trace& eventTrace, platform::AudioEngine* sound) {
    // The prompter gets the trace first, so every box it shows afterwards has its answer traced.
    boxes.setTrace(&eventTrace);
    programDir = common::addbackslash(folder);
    clock = &clockToUse;
    prompter = &boxes;
    trace = &eventTrace;
    audio = sound;
}

int Services::randomIndex(int count) const {
    if (count <= 0) return 0;
    const int i = random ? random(count) : int(QRandomGenerator::global()->bounded(count));
    // The clamp holds a scripted random to the range: with count 5, a returned 7 becomes 4 and -1
    // becomes 0.
    return std::clamp(i, 0, count - 1);
}

bool Services::tellSaved(const Preferences& prefs, const QString& success) const {
    const QString failure = prefs.writeFailure();
    if (failure.isEmpty()) {
        prompter->showinfo(success);
        return true;
    }
    prompter->showwarning(QStringLiteral("设置没有保存：") + common::failureText(failure));
    return false;
}

}  // namespace core
