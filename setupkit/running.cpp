/*
 * Scans /proc for processes whose executable's directory is the given folder, canonicalised first.
 */
#include "setupkit/running.h"

#include <QDir>
#include <QFileInfo>

namespace setupkit {

QStringList runningIn(const QString& folder) {
    // Empty when the folder does not exist.
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    if (wanted.isEmpty()) return {};
    QStringList found;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        // Only numeric entries are processes.
        pid.toLongLong(&number);
        if (!number) continue;
        // The link names the executable; one replaced on disk since it started says so.
        QString exe = QFile::symLinkTarget(proc.filePath(pid + QStringLiteral("/exe")));
        if (exe.isEmpty()) continue;
        // Strips the 10 characters of " (deleted)".
        if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
        const QFileInfo info(exe);
        if (info.path() == wanted) found << QStringLiteral("%1 (%2)").arg(info.fileName(), pid);
    }
    return found;
}

}  // namespace setupkit
