#pragma once
// Programs of an installation that are running: an installation must not replace the files of
// a program that is using them.

#include <QString>
#include <QStringList>

namespace setupkit {

// The running processes whose executable lies directly in `folder`, as "name (pid)".
QStringList runningIn(const QString& folder);

}  // namespace setupkit
