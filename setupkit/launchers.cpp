/*
 * Produces desktop entry launchers for an installed program. It writes the launcher text with the
 * program path quoted for the Exec line, finds the desktop folder and the applications menu
 * folder, and writes the file through a pending file with execute bits set. Quoting happens in two
 * layers: execArgument applies the Exec quoting, then escapeString applies the escapes every
 * string value takes.
 */
#include "setupkit/launchers.h"

#include "common/filepublish.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace setupkit {

namespace {

// The escapes of the format's string values (applied to the whole value).
QString escapeString(const QString& value) {
    // Each backslash, newline, tab and carriage return becomes a two-character escape; for
    // example, a\b becomes a\\b.
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

}  // namespace

QString execArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // A doubled % keeps it from being read as an Exec field code such as %f.
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // For /x/$y the quoting step gives "/x/\$y", and escapeString turns that into "/x/\\$y".
    return escapeString(quoted);
}

QString launcherName() {
    return QStringLiteral("Quilla.desktop");
}

QString launcherText(const QString& folder) {
    const QDir dir(folder);
    // Path and Icon are plain string values, so they get only escapeString and no Exec quoting.
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Version=1.0\n"
               "Name=Quilla\n"
               "Name[zh_CN]=Quilla广播助手\n"
               "Comment=定时播音、铃声与音乐\n"
               "Exec=%1\n"
               "Path=%2\n"
               "Icon=%3\n"
               "Terminal=false\n"
               "Categories=AudioVideo;Audio;\n")
        .arg(execArgument(dir.filePath(QStringLiteral("speaker"))), escapeString(dir.path()),
             escapeString(dir.filePath(QStringLiteral("quilla.svg"))));
}

QString desktopFolder() {
    QString folder;
    QProcess xdg;
    xdg.start(QStringLiteral("xdg-user-dir"), {QStringLiteral("DESKTOP")});
    // The wait is at most five seconds. A timeout, a crash, a nonzero exit or empty output all
    // fall back to ~/Desktop.
    if (xdg.waitForFinished(5000) && xdg.exitStatus() == QProcess::NormalExit &&
        xdg.exitCode() == 0)
        folder = QString::fromLocal8Bit(xdg.readAllStandardOutput()).trimmed();
    // xdg-user-dir answers the home folder itself when no desktop is configured.
    if (folder.isEmpty() || QDir(folder) == QDir::home())
        folder = QDir::home().filePath(QStringLiteral("Desktop"));
    return folder;
}

bool systemWideMenu(const QString& target) {
    // Only the superuser installs system-wide.
    if (::geteuid() != 0) return false;
    const QString home = QDir::home().canonicalPath();
    QString folder = QDir::cleanPath(QDir(target).absolutePath());
    // The target may not exist yet: judge by its nearest existing parent.
    while (!QFileInfo::exists(folder) && folder != QFileInfo(folder).path())
        folder = QFileInfo(folder).path();
    // Comparing canonical paths resolves symlinks. For example, when the superuser installs into
    // /opt/x/new and only /opt exists, /opt is the path judged, and it lies outside home.
    folder = QFileInfo(folder).canonicalFilePath();
    return folder != home && !folder.startsWith(home + QLatin1Char('/'));
}

QString applicationsFolder(const QString& target) {
    if (systemWideMenu(target)) {
        // System-wide: the first of the folders the desktops read menus from.
        const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
        // "/usr/local/share:/usr/share" gives /usr/local/share/applications; an unset or empty
        // variable gives /usr/share/applications.
        const QString first = dirs.section(QLatin1Char(':'), 0, 0);
        return QDir(first.isEmpty() ? QStringLiteral("/usr/share") : first)
            .filePath(QStringLiteral("applications"));
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("applications"));
}

QString writeLauncher(const QString& into, const QString& folder, QString* error) {
    const QString path = QDir(into).filePath(launcherName());
    if (!QDir().mkpath(into)) {
        *error = QStringLiteral("cannot create the folder %1").arg(into);
        return {};
    }
    common::PendingFile file(path);
    // Desktops start a launcher on the desktop only when it is executable.
    if (!file.write(launcherText(folder).toUtf8()) ||
        !file.publish(common::kOrdinaryFile | QFileDevice::ExeOwner | QFileDevice::ExeUser |
                      QFileDevice::ExeGroup | QFileDevice::ExeOther)) {
        *error = file.errorText();
        return {};
    }
    return path;
}

}  // namespace setupkit
