/*
 * Writes a payload into a target folder and reports what happened. install() builds a short-lived
 * Writer that first creates the target and its installation folders, then sets aside or keeps the
 * user's data files, then walks the payload entries in order. Each entry is either kept as it is
 * or streamed through a pending file that is published with the entry's permissions. The first
 * failure stops the run and leaves its name and reason in the result, with ok still false.
 * Progress counts bytes against the payload's total size.
 */
#include "setupkit/installer.h"

#include "common/filepublish.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace setupkit {

QStringList userDataFiles() {
    return {QStringLiteral("draft.dat"), QStringLiteral("setinfo.ini")};
}

bool hasInstallation(const QString& folder) {
    return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("speaker")));
}

namespace {

// Only the owner gets write access from a mode. For example, 0755 gives the owner read, write and
// execute, and gives the group and others read and execute.
QFile::Permissions permissionsOf(int mode) {
    QFile::Permissions p;
    if (mode & 0400) p |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & 0200) p |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & 0100) p |= QFile::ExeOwner | QFile::ExeUser;
    if (mode & 0040) p |= QFile::ReadGroup;
    if (mode & 0010) p |= QFile::ExeGroup;
    if (mode & 0004) p |= QFile::ReadOther;
    if (mode & 0001) p |= QFile::ExeOther;
    return p;
}

class Writer {
public:
    Writer(const Payload& payload, const InstallOptions& options, const InstallProgress& progress)
        : payload_(payload),
          options_(options),
          progress_(progress),
          root_(options.target),
          total_(payload.totalSize()) {}

    InstallResult run() {
        // The root comes first because the installation folders are relative to it; an empty
        // relative path stands for the root itself.
        if (!makeFolder(QString())) return result_;
        for (const QString& f : common::installationFolders())
            if (!makeFolder(f)) return result_;
        // This runs before any entry is written, so backups copy the old data before it is
        // overwritten.
        if (!setAsideUserData()) return result_;
        for (const PayloadEntry& e : payload_.entries()) {
            if (keep(e)) {
                // Kept entries still advance done_ so the byte count can reach the total, though
                // no progress call is made for them.
                done_ += e.size;
                continue;
            }
            if (!writeEntry(e)) return result_;
        }
        result_.ok = true;
        return result_;
    }

private:
    // Records the failed item and its reason, and returns false so callers can write `return
    // fail(...)`.
    bool fail(const QString& what, const QString& reason) {
        result_.failed = what;
        result_.reason = reason;
        return false;
    }

    bool makeFolder(const QString& relative) {
        const QString path = relative.isEmpty() ? root_.path() : root_.filePath(relative);
        if (QFileInfo(path).isDir()) return true;
        if (QDir().mkpath(path)) return true;
        // Say which part of the path is in the way: a file, or a folder that cannot be written.
        QString blocking = path;
        // Climbs to the nearest existing ancestor. The loop stops at the root because the parent
        // of "/" is "/" itself. For /a/b/c where /a is a file, the walk goes /a/b/c, then /a/b,
        // then /a, and the reason becomes "/a is a file, not a folder".
        while (!QFileInfo::exists(blocking) && blocking != QFileInfo(blocking).path())
            blocking = QFileInfo(blocking).path();
        return fail(relative.isEmpty() ? path : relative,
                    QFileInfo(blocking).isDir()
                        ? QStringLiteral("cannot create a folder in %1").arg(blocking)
                        : QStringLiteral("%1 is a file, not a folder").arg(blocking));
    }

    bool keep(const PayloadEntry& e) {
        // A file is kept only when data is not being replaced, it is a user data file, and it
        // already exists on disk.
        if (options_.replaceUserData || !userDataFiles().contains(e.path)) return false;
        if (!QFileInfo::exists(root_.filePath(e.path))) return false;
        result_.kept << e.path;
        return true;
    }

    // Replaced user data is copied into backup/ first, so even a wrong tick loses nothing; the
    // preferences are moved there (the program writes fresh ones at its next start).
    bool setAsideUserData() {
        if (options_.replaceUserData) {
            for (const QString& name : userDataFiles()) {
                const QString path = root_.filePath(name);
                if (!QFileInfo(path).isFile()) continue;
                // The backup folder is made only once a user file actually exists.
                if (!makeFolder(QStringLiteral("backup"))) return false;
                const QFileInfo info(name);
                const QString copy =
                    QStringLiteral("backup/%1-%2.%3")
                        .arg(info.completeBaseName(), options_.stamp, info.suffix());
                // Any earlier copy of the same name is removed first, since QFile::copy and
                // QFile::rename do not overwrite. With stamp S, draft.dat becomes
                // backup/draft-S.dat.
                QFile::remove(root_.filePath(copy));
                const bool ok = name == QLatin1String("setinfo.ini")
                                    ? QFile::rename(path, root_.filePath(copy))
                                    : QFile::copy(path, root_.filePath(copy));
                if (!ok) return fail(copy, QFile(path).errorString());
                result_.saved << copy;
            }
        } else {
            for (const QString& name : userDataFiles())
                if (name != QLatin1String("draft.dat") && QFileInfo::exists(root_.filePath(name)))
                    result_.kept << name;  // draft.dat is counted as the payload is written
        }
        return true;
    }

    bool writeEntry(const PayloadEntry& e) {
        const QString target = root_.filePath(e.path);
        const QString folder = QFileInfo(e.path).path();
        // "." means the entry sits directly in the root, so no folder needs creating.
        if (folder != QLatin1String(".") && !makeFolder(folder)) return false;
        if (QFileInfo(target).isDir())
            return fail(e.path, QStringLiteral("a folder of that name is in the way"));
        common::PendingFile temp(target);
        if (!temp.isOpen()) return fail(e.path, temp.errorText());
        QString error;
        const bool unpacked = payload_.extract(
            e,
            [&](QByteArrayView chunk) {
                // Returning false stops the extraction, and the write error replaces whatever
                // extract would report.
                if (!temp.write(chunk)) {
                    error = temp.errorText();
                    return false;
                }
                done_ += chunk.size();
                if (progress_) progress_(done_, total_, e.path);
                return true;
            },
            &error);
        if (!unpacked) return fail(e.path, error);
        if (!temp.publish(permissionsOf(e.mode))) return fail(e.path, temp.errorText());
        result_.written << e.path;
        // An empty entry yields no chunks, so it gets a single progress call after it is
        // published.
        if (e.size == 0 && progress_) progress_(done_, total_, e.path);
        return true;
    }

    // These are references to install()'s arguments, so a Writer must not outlive that call.
    const Payload& payload_;
    const InstallOptions& options_;
    const InstallProgress& progress_;
    QDir root_;
    qint64 total_ = 0;
    qint64 done_ = 0;
    InstallResult result_;
};

}  // namespace

InstallResult install(const Payload& payload, const InstallOptions& options,
                      const InstallProgress& progress) {
    return Writer(payload, options, progress).run();
}

}  // namespace setupkit
