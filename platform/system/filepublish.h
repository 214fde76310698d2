#pragma once
// Files that appear under their names only when complete: written to a temporary file beside
// the target, then renamed over it in one step. A failed or cancelled write leaves nothing
// under the name (and an older file there untouched).

#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace platform {

// An empty file beside `target` that nobody else uses; removed unless it is published.
// Null when the folder cannot be written.
std::unique_ptr<QTemporaryFile> temporaryBeside(const QString& target);

// Renames `from` to `to`, replacing an older file, with the permissions of an ordinary file.
bool publishFile(QTemporaryFile& from, const QString& to);

// Writes `data` to `target` through a temporary file; false when any step fails (the disk is
// full, the folder cannot be written), and then nothing is left under the name.
bool writeFileWhole(const QString& target, const QByteArray& data);

}  // namespace platform
