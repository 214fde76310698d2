#pragma once
// Starting the program with the desktop session: an XDG autostart entry (a .desktop file in
// $XDG_CONFIG_HOME/autostart, by default ~/.config/autostart) that runs a program file.

#include <QString>

namespace platform {

class Autostart {
public:
    // The entry `fileName` (for example "quilla-speaker.desktop") in `dir`.
    Autostart(const QString& dir, const QString& fileName);

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when the variable is unset or empty.
    static QString defaultDir();
    // One argument of an Exec line, quoted and escaped as the Desktop Entry rules require
    // (reserved characters quoted, '%' doubled, the value's own backslash escaping applied).
    static QString execArgument(const QString& arg);

    QString entryPath() const { return path_; }
    bool exists() const;
    // Writes the entry that runs `program` (replacing an older entry). False with `error`.
    bool enable(const QString& program, const QString& name, QString* error) const;
    // Removes the entry; an entry that does not exist is not an error.
    bool disable(QString* error) const;

private:
    QString dir_;
    QString path_;
};

}  // namespace platform
