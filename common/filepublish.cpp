/*
 * Makes files appear under their final name only when whole. PendingFile creates a hidden
 * temporary beside the target, write() appends to it and keeps the first error, and publish()
 * hands it to syncAndRename (fsync, fchmod, rename, then a sync of the folder). publishCompleted
 * takes the same last steps for a file another writer finished. Errors travel as plain errno
 * values and become text only in describe(). Before its system call, each step reads the injected
 * table, which failPublishStep sets for tests.
 */
#include "common/filepublish.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// One slot per PublishStep, indexed by its enum value; zero means the step runs normally.
std::array<std::atomic<int>, 4> injected{};

// The error number injected for `step`, 0 when the step runs as usual.
int injectedFailure(PublishStep step) {
    return injected[size_t(step)].load(std::memory_order_relaxed);
}

// Qt's Owner and User bits both map to the one POSIX owner class.
mode_t modeOf(QFileDevice::Permissions p) {
    mode_t mode = 0;
    if (p & (QFileDevice::ReadOwner | QFileDevice::ReadUser)) mode |= S_IRUSR;
    if (p & (QFileDevice::WriteOwner | QFileDevice::WriteUser)) mode |= S_IWUSR;
    if (p & (QFileDevice::ExeOwner | QFileDevice::ExeUser)) mode |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) mode |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) mode |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) mode |= S_IXGRP;
    if (p & QFileDevice::ReadOther) mode |= S_IROTH;
    if (p & QFileDevice::WriteOther) mode |= S_IWOTH;
    if (p & QFileDevice::ExeOther) mode |= S_IXOTH;
    return mode;
}

// fsync, retried when interrupted; the injected failure stands for the disk's.
int syncFile(int fd) {
    if (const int code = injectedFailure(PublishStep::Sync)) return code;
    while (::fsync(fd) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

// The rename itself reaches the disk only with its folder.
void syncFolderOf(const QString& path) {
    // A failed open of the folder is ignored, because the rename has already happened.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);  // some file systems cannot sync a folder; the file is published either way
    ::close(dir);
}

// Syncs the file at `fd`, gives it `permissions` and renames `from` to `to`: 0 or the error.
int syncAndRename(int fd, const QString& from, const QString& to,
                  QFileDevice::Permissions permissions) {
    if (const int code = syncFile(fd)) return code;
    if (::fchmod(fd, modeOf(permissions)) != 0) return errno;
    if (const int code = injectedFailure(PublishStep::Rename)) return code;
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return errno;
    syncFolderOf(to);
    return 0;
}

QString describe(const QString& path, int code) {
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + errorNumberText(code);
}

}  // namespace

QString errorNumberText(int code) {
    // For an unknown number strerrordesc_np gives null, so the text becomes "error 1234".
    const char* text = ::strerrordesc_np(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("error %1").arg(code);
}

void failPublishStep(PublishStep step, int code) {
    injected[size_t(step)].store(code, std::memory_order_relaxed);
}

PendingFile::PendingFile(const QString& target) : target_(target) {
    const QFileInfo info(target);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // For "/home/a/setinfo.ini" the pattern is "/home/a/.setinfo.XXXXXX.ini"; mkostemps replaces
    // the X's and is given the suffix length (4) so ".ini" stays.
    QByteArray pattern =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() +
                          QStringLiteral(".XXXXXX") + suffix);
    if (const int code = injectedFailure(PublishStep::Create)) {
        fail(code);
        return;
    }
    fd_ = ::mkostemps(pattern.data(), int(QFile::encodeName(suffix).size()), O_CLOEXEC);
    if (fd_ < 0) {
        fail(errno);
        return;
    }
    // mkostemps wrote the chosen name into pattern in place.
    temporary_ = QFile::decodeName(pattern);
}

PendingFile::~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    // After publish the temporary's name belongs to the target, so only an unpublished one is
    // removed.
    if (!published_ && !temporary_.isEmpty()) ::unlink(QFile::encodeName(temporary_).constData());
}

bool PendingFile::fail(int code) {
    // Only the first error is kept; later failures return false without replacing it.
    if (error_ == 0) error_ = code;
    return false;
}

bool PendingFile::write(QByteArrayView data) {
    if (fd_ < 0 || error_ != 0) return false;
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        if (const int code = injectedFailure(PublishStep::Write)) return fail(code);
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        if (n == 0) return fail(ENOSPC);  // a write that takes nothing: nothing more will fit
        p += n;
        left -= n;
    }
    return true;
}

bool PendingFile::publish(QFileDevice::Permissions permissions) {
    // An earlier failed write blocks publishing, so a partial file never replaces the target.
    if (fd_ < 0 || error_ != 0) return false;
    if (const int code = syncAndRename(fd_, temporary_, target_, permissions)) return fail(code);
    published_ = true;
    ::close(fd_);  // synced already: nothing is left for close to report
    fd_ = -1;
    return true;
}

QString PendingFile::errorText() const {
    return describe(target_, error_);
}

bool writeFileWhole(const QString& target, QByteArrayView data, QString* error) {
    PendingFile file(target);
    // With empty data the write loop does nothing and returns true, so an empty file is published.
    if (file.write(data) && file.publish()) return true;
    if (error) *error = file.errorText();
    return false;
}

bool publishCompleted(const QString& from, const QString& to, QString* error,
                      QFileDevice::Permissions permissions) {
    const int fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    // The descriptor exists only for fsync and fchmod; a failed open reports its errno against the
    // target's name.
    int code = fd < 0 ? errno : syncAndRename(fd, from, to, permissions);
    if (fd >= 0) ::close(fd);
    if (code == 0) return true;
    if (error) *error = describe(to, code);
    return false;
}

}  // namespace common
