#pragma once
// Files that appear under their names only when complete: written to a temporary file beside
// the target, every write checked, flushed and synced to the disk, then renamed over the
// target in one step. Anything that fails (a full disk, a read-only folder, a failed sync)
// leaves the older file under the name exactly as it was, and the caller hears why.

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

namespace common {

// rw-r--r--: what a published file gets unless the writer asks for more (a launcher).
inline constexpr QFileDevice::Permissions kOrdinaryFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
    QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// A temporary file beside `target`, removed when destroyed unless it was published.
class PendingFile {
public:
    explicit PendingFile(const QString& target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // False when the temporary file could not be made (error() says why).
    bool isOpen() const { return fd_ >= 0; }
    const QString& target() const { return target_; }
    // For a writer that opens the file by its name (the encoder, the database engine).
    const QString& temporaryPath() const { return temporary_; }

    // Appends all of `data`; false at the first failed or short write.
    bool write(QByteArrayView data);
    // Syncs the file to the disk and renames it over the target; false (the target untouched)
    // when a step fails or an earlier write failed.
    bool publish(QFileDevice::Permissions permissions = kOrdinaryFile);

    // The system's error number of the first failure, 0 when none.
    int error() const { return error_; }
    // The failure in the system's words, for the trace: "setinfo.ini: No space left on device".
    QString errorText() const;

private:
    bool fail(int code);

    QString target_;
    QString temporary_;
    int fd_ = -1;
    int error_ = 0;
    bool published_ = false;
};

// Writes `data` to `target` in one step; false (and `error` set to the system's words) when a
// step fails, and then the older file is left as it was.
bool writeFileWhole(const QString& target, QByteArrayView data, QString* error = nullptr);

// Renames a file that another writer completed (a database, a copy) over `target` after
// syncing it to the disk; false (and `error` set) when either fails.
bool publishCompleted(const QString& from, const QString& to, QString* error = nullptr,
                      QFileDevice::Permissions permissions = kOrdinaryFile);

// The system's words for an error number, in English whatever the locale ("No space left on
// device"): what the trace keeps, and what failureText() turns into Chinese.
QString errorNumberText(int code);

// For tests: makes this step of every publication fail with the error number `code` from now
// on (0: none), as a full disk or a read-only folder would.
enum class PublishStep { Create, Write, Sync, Rename };
void failPublishStep(PublishStep step, int code);

}  // namespace common
