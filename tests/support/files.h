#pragma once
// Writes and reads a test's files; injects a failure into the publishing of files.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "common/filepublish.h"

#include <gtest/gtest.h>

namespace testsupport {

inline void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// The bytes of a file, empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of a file, or "<missing>" when it cannot be read: a missing file never equals an
// empty one.
inline QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file published while it lives fails at `step` with the system's error `code`, as on a
// full disk or a read-only folder.
class InjectedFailure {
public:
    InjectedFailure(common::PublishStep step, int code) : step_(step) {
        common::failPublishStep(step, code);
    }
    ~InjectedFailure() { common::failPublishStep(step_, 0); }
    InjectedFailure(const InjectedFailure&) = delete;
    InjectedFailure& operator=(const InjectedFailure&) = delete;

private:
    common::PublishStep step_;
};

}  // namespace testsupport
