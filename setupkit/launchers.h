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

// The desktop folder: what `xdg-user-dir DESKTOP` says, else ~/Desktop (writeLauncher creates
// it when missing, as a fresh account may not have it yet).
QString desktopFolder();

// True when the menu launcher of an installation into `target` is for every user: run by the
// superuser into a folder outside the superuser's home (/opt/…, /usr/local/…).
bool systemWideMenu(const QString& target);

// The applications menu folder for an installation into `target`: system-wide when
// systemWideMenu() (the first folder of XDG_DATA_DIRS, /usr/share by default), else the user's.
QString applicationsFolder(const QString& target);

// Writes the launcher of `folder` into `into` (created when missing) through a temporary file;
// the file written, or empty with `error` set.
QString writeLauncher(const QString& into, const QString& folder, QString* error);

}  // namespace setupkit
