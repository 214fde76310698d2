/*
 * Classifies paths and opens files only when they are regular, so a pipe or device never blocks
 * the caller. UniqueFd owns each descriptor and closes it when destroyed or reassigned. Both
 * public openers go through openRegular.
 */
#include "common/safeopen.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace common {

FileKind fileKind(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    if (S_ISDIR(st.st_mode)) return FileKind::Directory;
    return FileKind::Other;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        // The old descriptor is closed before taking over the other's, which release() leaves at
        // -1.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

namespace {

// Opens with O_NONBLOCK (a pipe or a device answers at once), then keeps the descriptor only
// for a regular file, blocking again as usual.
UniqueFd openRegular(const QString& path, int flags, OpenFailure* failure) {
    auto fail = [failure](OpenFailure why) {
        if (failure) *failure = why;
        return UniqueFd{};
    };
    if (path.isEmpty()) return fail(OpenFailure::Missing);
    UniqueFd fd(::open(QFile::encodeName(path).constData(),
                       flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644));
    if (!fd) {
        // ENOTDIR (a file where a folder should be on the path) counts as missing, like an absent
        // file.
        if (errno == ENOENT || errno == ENOTDIR) return fail(OpenFailure::Missing);
        return fail(OpenFailure::Unreadable);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(OpenFailure::Unreadable);
    if (!S_ISREG(st.st_mode)) return fail(OpenFailure::NotRegular);
    const int status = ::fcntl(fd.get(), F_GETFL);
    // Once the file is known to be regular, O_NONBLOCK is cleared so reads and writes block as
    // usual. If that fails, the descriptor is given up.
    if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        return fail(OpenFailure::Unreadable);
    if (failure) *failure = OpenFailure::None;
    return fd;
}

}  // namespace

UniqueFd openRegularForRead(const QString& path, OpenFailure* failure) {
    return openRegular(path, O_RDONLY, failure);
}

UniqueFd openRegularForAppend(const QString& path, OpenFailure* failure) {
    return openRegular(path, O_RDWR | O_APPEND | O_CREAT, failure);
}

}  // namespace common
