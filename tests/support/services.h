#pragma once
// The services a test of one subsystem runs on: its own folder, virtual clock, scripted answers
// and kept trace (the answers are traced too), and a sound device when it plays: wired as the
// program wires its own, with the trace keeping its events for the test to read.

#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "speaker/core/services.h"

namespace testsupport {

inline void wireServices(core::Services& services, const QString& folder, platform::Clock& clock,
                         platform::ScriptedPrompter& prompter, platform::Trace& trace,
                         platform::AudioEngine* audio = nullptr) {
    trace.setKeep(true);
    services.wire(folder, clock, prompter, trace, audio);
}

}  // namespace testsupport
