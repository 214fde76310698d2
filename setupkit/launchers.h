#pragma once
// Launchers of the installed program: desktop entry files on the desktop and in the
// applications menu, with the program's folder and icon written as the Desktop Entry format
// wants them quoted, so folders with blanks, quotes or Chinese characters work.

#include <QString>
#include <QStringList>

namespace setupkit {

// One argument of an Exec line: in double quotes, with `"`, backtick, `$` and backslash
// escaped, `%` doubled, then the backslashes escaped again as the format's strings want.
QString execArgument(const QString& argument);

// The text of the launcher of the program installed in `folder`.
QString launcherText(const QString& folder);

// The name of the launcher files.
QString launcherName();  // "Quilla.desktop"

// The desktop folder: what `xdg-user-dir DESKTOP` says, else ~/Desktop; empty when that
// folder does not exist.
QString desktopFolder();

// The applications menu folder: the user's; system-wide when run by the superuser (the first
// folder of XDG_DATA_DIRS, /usr/share by default).
QString applicationsFolder();

// Writes the launcher of `folder` into `into` (created when missing) through a temporary file;
// the file written, or empty with `error` set.
QString writeLauncher(const QString& into, const QString& folder, QString* error);

}  // namespace setupkit
