#pragma once
// Writes the payload into the target folder: the folders of an installation, every file
// through a temporary file renamed over its name (executables keep their executable bits),
// the user's own data kept unless they are to be replaced. Plain logic: the window runs it on
// a worker thread and shows its progress.

#include "setupkit/payload.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace setupkit {

// The files of an installation that hold the user's own data: a new installation over an old
// one keeps them unless the user asks to replace them.
QStringList userDataFiles();  // "draft.dat", "setinfo.ini"

// True when `folder` holds an installation (its main program).
bool hasInstallation(const QString& folder);

struct InstallOptions {
    QString target;
    bool replaceUserData = false;
    QString stamp;  // names the copies of replaced user data in backup/, "yyyyMMdd-hhmmss"
};

struct InstallResult {
    bool ok = false;
    QString failed;       // the file or folder that could not be written
    QString reason;       // why, in the system's words
    QStringList written;  // files written, relative to the target, in order
    QStringList kept;     // the user's files left as they were
    QStringList saved;    // replaced user files, kept as copies in backup/
};

// Called after each chunk written: bytes done of the total, and the file being written.
using InstallProgress = std::function<void(qint64 done, qint64 total, const QString& file)>;

InstallResult install(const Payload& payload, const InstallOptions& options,
                      const InstallProgress& progress);

}  // namespace setupkit
