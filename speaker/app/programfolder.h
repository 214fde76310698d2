#pragma once
// Which folder the program keeps its files in. Normally the folder of its executable, so a
// copied or installed folder runs as it is. A packaged installation (its executable's folder
// holds the initial files in `initial/`, and belongs to the system) keeps each user's files in
// a folder of their own, filled from the initial files.

#include <QString>
#include <QStringList>

namespace core {
class Preferences;
}

namespace app {

struct ProgramFolder {
    QString path;         // the program folder
    QStringList copied;   // initial files copied in now, relative to it
    QString problem;      // what could not be created or copied; empty when all went well
    QString musicFolder;  // a packaged installation's music folder, made now; else empty
};

// `executableDir` is the folder of the executable, `dataHome` the user's data folder
// ($XDG_DATA_HOME, ~/.local/share by default). With `executableDir`/initial present the
// program folder is `dataHome`/Quilla and every initial file missing there is copied in; a
// file the user already has is never replaced. The music the user plays by hand is then kept
// in a folder they can see, `musicHome`/Quilla ($XDG_MUSIC_DIR, ~/Music by default), not in
// the hidden data folder; it is made when `musicHome` is given (left out when it cannot be).
ProgramFolder programFolder(const QString& executableDir, const QString& dataHome,
                            const QString& musicHome = {});

// Makes `musicFolder` the default folder and the timed folder of the music pages, unless the
// user already chose them (an empty folder changes nothing).
void useMusicFolderByDefault(core::Preferences& prefs, const QString& musicFolder);

}  // namespace app
