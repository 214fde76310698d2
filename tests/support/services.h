#pragma once
// The services a test of one subsystem runs on: its own folder, virtual clock, scripted answers
// and kept trace (the answers are traced too), and a sound device when it plays.

#include "common/paths.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "speaker/core/services.h"

namespace testsupport {

inline void wireServices(core::Services& services, const QString& folder, platform::Clock& clock,
                         platform::ScriptedPrompter& prompter, platform::Trace& trace,
                         platform::AudioEngine* audio = nullptr) {
    trace.setKeep(true);
    prompter.setTrace(&trace);
    services.programDir = common::addbackslash(folder);
    services.clock = &clock;
    services.prompter = &prompter;
    services.trace = &trace;
    services.audio = audio;
}

}  // namespace testsupport
