#pragma once
// The volume of the output device the system plays on, set through an engine's connection to
// the sound server: PulseAudio's default sink (or a named one) at `share` (0..1) of its normal
// level, its mute switched on or off. Asynchronous: it never waits for the server. When the
// server has not been reached yet, the setting is applied once it is. False for an engine
// without a server (the null device).

#include <QString>

namespace platform {

class AudioEngine;

bool setDeviceVolume(AudioEngine& engine, float share, bool mute, const QString& sink = {});

}  // namespace platform
