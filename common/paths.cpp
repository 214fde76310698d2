/*
 * Small helpers for paths written with "/", the temporary folder, and the installation folder
 * names.
 */
#include "common/paths.h"

#include <QDir>

namespace common {

QString addbackslash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
    return path + QLatin1Char('/');
}

QString rightstr(const QString& text, int n) {
    if (n <= 0) return {};
    // A zero or negative n gives an empty text.
    return text.size() <= n ? text : text.right(n);
}

QString tempdir() {
    return addbackslash(QDir::tempPath());
}

QStringList installationFolders() {
    return {QStringLiteral("books"), QStringLiteral("midfiles"), QStringLiteral("mp3files")};
}

}  // namespace common
