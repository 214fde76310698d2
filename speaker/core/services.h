#pragma once
// The services the program runs on, created in one place and handed down: the real program
// wires the wall clock, real boxes and the desktop; tests and the rehearsal wire the virtual
// clock, scripted answers and fakes.

#include "speaker/core/preferences.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {
class AsRunLog;
class AudioEngine;
class Clock;
class PowerControl;
class Prompter;
class SpeechEngine;
class Trace;
}  // namespace platform

namespace core {

class LoudnessLibrary;

struct Services {
    QString programDir;  // the program folder, with a trailing "/"
    platform::Clock* clock = nullptr;
    platform::Prompter* prompter = nullptr;
    platform::Trace* trace = nullptr;
    platform::AudioEngine* audio = nullptr;    // pulse output, or the null device
    platform::SpeechEngine* speech = nullptr;  // the one engine every reading speaks on
    // Measures the sound files and gives the gain that brings each to the target loudness;
    // null where no main window runs (files then play at their own level).
    LoudnessLibrary* loudness = nullptr;
    // The loudness (LUFS) the voice is brought to; none: as synthesised. May be empty.
    std::function<void(std::optional<double>)> setSpeechTarget;
    // The rehearsal program the day preview runs as a child (empty: none).
    QString simProgram;
    // The as-run log every event is written to; null when none is written (tests).
    platform::AsRunLog* asRunLog = nullptr;
    // Switches the computer off; the program and tests wire a fake that only records.
    platform::PowerControl* power = nullptr;
    // The folder of the autostart entry (empty: autostart cannot be set) and the program file
    // the entry starts.
    QString autostartDir;
    QString programPath;
    // Opens a document or URL with the desktop's default handler; `failed` runs (maybe later,
    // on the user-interface thread) with the reason when nothing could show it.
    std::function<void(const QUrl&, std::function<void(const QString& why)> failed)> openUrl;
    // Ends the program (the message loop, or the rehearsal's run).
    std::function<void()> quit;
    // Sounds a tone of `hz` for `ms` without waiting for it.
    std::function<void(int hz, int ms)> beep;
    // A whole number in [0, count) for the random play orders and the tips. Unset: the
    // system's generator; a rehearsal seeds its own, so a script plays the same tracks again.
    std::function<int(int count)> random;

    // The remote control may listen on the network; a rehearsal never opens a port.
    bool networkAllowed = true;

    // Hears of preference writes that failed or kept a damaged setinfo.ini aside; may be empty.
    common::IniFile::Observer preferencesObserver;

    // The part every run wires alike, the program and each test: the program folder, the
    // clock, the boxes (their answers traced), the trace and the sound device (null: none).
    void wire(const QString& folder, platform::Clock& clockToUse, platform::Prompter& boxes,
              platform::Trace& eventTrace, platform::AudioEngine* sound);

    QString programFile(const QString& name) const { return programDir + name; }
    // An index in [0, count) from `random` (held to the range); 0 when count is not positive.
    int randomIndex(int count) const;
    QString iniPath() const { return programFile(QStringLiteral("setinfo.ini")); }
    // setinfo.ini, its problems reported to the observer.
    Preferences preferences() const { return Preferences(iniPath(), preferencesObserver); }
    // After a save: `success` ("保存成功!") when every write of `prefs` reached the disk,
    // otherwise a warning that says in Chinese why it did not. True when saved.
    bool tellSaved(const Preferences& prefs,
                   const QString& success = QStringLiteral("保存成功!")) const;
};

}  // namespace core
