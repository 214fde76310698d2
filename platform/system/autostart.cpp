/*
 * Manages a desktop-session autostart entry file: enable() writes a .desktop file whose Exec line
 * runs a program, disable() removes it and exists() checks for it. execArgument() escapes one
 * argument in two layers, Exec quoting first and then the key file's string escaping.
 */
#include "platform/system/autostart.h"

#include "common/filepublish.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

Autostart::Autostart(const QString& dir, const QString& fileName)
    : dir_(dir), path_(QDir(dir).filePath(fileName)) {}

QString Autostart::defaultDir() {
    // Falls back to ~/.config when the variable is unset, empty or relative.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The variable must hold an absolute path to count.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString Autostart::execArgument(const QString& arg) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString text = arg;
    // '%' is doubled first, so no part of the argument is read as a field code.
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // An empty argument becomes "" so it stays an argument.
    bool quote = text.isEmpty();
    for (const QChar c : text) quote = quote || reserved.contains(c);
    if (quote) {
        QString inner;
        for (const QChar c : text) {
            // Inside quotes, these four characters take a backslash. Example: my$app becomes
            // "my\$app", and the second layer below then makes it "my\\$app".
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                inner += QLatin1Char('\\');
            inner += c;
        }
        text = QLatin1Char('"') + inner + QLatin1Char('"');
    }
    // The Exec value is a string value of the key file: its backslashes are escaped again.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return text;
}

bool Autostart::exists() const {
    return QFileInfo(path_).isFile();
}

bool Autostart::enable(const QString& program, const QString& name, QString* error) const {
    if (!QDir().mkpath(dir_)) {
        if (error) *error = QStringLiteral("cannot create %1").arg(dir_);
        return false;
    }
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Version=1.0\n"
                              "Name=%1\n"
                              "Exec=%2\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(name, execArgument(program));
    // Writes the whole entry in one call to writeFileWhole(), replacing any older entry.
    return common::writeFileWhole(path_, entry.toUtf8(), error);
}

bool Autostart::disable(QString* error) const {
    // An entry that is already gone counts as removed.
    if (!QFileInfo::exists(path_)) return true;
    QFile file(path_);
    if (!file.remove()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace platform
