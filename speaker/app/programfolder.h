#pragma once
// Which folder the program keeps its files in. Normally the folder of its executable, so a
// copied or installed folder runs as it is. A packaged installation (its executable's folder
// holds the initial files in `initial/`, and belongs to the system) keeps each user's files in
// a folder of their own, filled from the initial files.

#include <QString>
#include <QStringList>

namespace app {

struct ProgramFolder {
    QString path;        // the program folder
    QStringList copied;  // initial files copied in now, relative to it
    QString problem;     // what could not be created or copied; empty when all went well
};

// `executableDir` is the folder of the executable, `dataHome` the user's data folder
// ($XDG_DATA_HOME, ~/.local/share by default). With `executableDir`/initial present the
// program folder is `dataHome`/Quilla and every initial file missing there is copied in; a
// file the user already has is never replaced.
ProgramFolder programFolder(const QString& executableDir, const QString& dataHome);

}  // namespace app
