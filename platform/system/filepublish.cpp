/*
 * Gives callers a temporary file in the target's own folder and later renames it onto the target
 * with std::rename, so the name passes from the old content to the new in one step. writeFileWhole
 * chains the two for data already in memory.
 */
#include "platform/system/filepublish.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace platform {

std::unique_ptr<QTemporaryFile> temporaryBeside(const QString& target) {
    const QFileInfo info(target);
    // Keeping the folder keeps the rename within one file system. For "/d/song.mp3" the pattern is
    // "/d/.song.XXXXXX.mp3", and QTemporaryFile fills in the X's.
    auto file = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") +
                                                 info.completeBaseName() +
                                                 QStringLiteral(".XXXXXX.") + info.suffix());
    // Opening creates the file and fixes its name. Closing it again lets a caller reopen it or
    // hand the name to a child program.
    if (!file->open()) return nullptr;
    file->close();
    return file;
}

bool publishFile(QTemporaryFile& from, const QString& to) {
    if (std::rename(QFile::encodeName(from.fileName()).constData(),
                    QFile::encodeName(to).constData()) != 0)
        return false;
    from.setAutoRemove(false);
    // A temporary file is private to its owner; the result is an ordinary file.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadUser | QFileDevice::WriteUser |
                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

bool writeFileWhole(const QString& target, const QByteArray& data) {
    auto temp = temporaryBeside(target);
    if (!temp || !temp->open()) return false;
    // A short write or a failed flush, as on a full disk, makes the result false, and the
    // temporary file is then removed when temp goes out of scope.
    const bool written = temp->write(data) == data.size() && temp->flush();
    temp->close();
    // error() is read after close, so a failure met while closing also leaves the target
    // untouched.
    return written && temp->error() == QFileDevice::NoError && publishFile(*temp, target);
}

}  // namespace platform
