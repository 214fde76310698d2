#pragma once
#include <QString>
#include <QStringList>

namespace common {

// Appends "/" unless the text is empty or already ends with it.
QString addbackslash(const QString& path);
// The last n characters of a text (all of it when shorter).
QString rightstr(const QString& text, int n);
// The system's temporary folder, with a trailing "/".
QString tempdir();
// The folders every program folder has, made by the installer and by the packaged program's
// first start even while empty: "books", "midfiles", "mp3files".
QStringList installationFolders();

}  // namespace common
