#include "tests/support/desktop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

bool copyProgramFolder(const QString& source, const QString& target) {
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = target + QDir(source).relativeFilePath(from).prepend(QLatin1Char('/'));
        QDir().mkpath(QFileInfo(to).path());
        if (!QFile::copy(from, to)) return false;
        QFile::setPermissions(to, QFileInfo(from).permissions());
    }
    return true;
}

XServer::XServer() {
    process_.setProgram(QStringLiteral("Xvfb"));
    // -noreset: by default the server starts over when its last client leaves and drops every
    // connection still in its handshake, so a program starting while a test's xdotool call
    // ends was refused ("could not connect to display", then Qt aborts).
    process_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                           QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-noreset")});
    process_.start();
    if (!process_.waitForStarted(5000)) return;
    // Xvfb writes its display number once it accepts clients.
    for (int i = 0; i < 100 && !process_.canReadLine(); ++i) process_.waitForReadyRead(100);
    const QString number = QString::fromLatin1(process_.readLine()).trimmed();
    if (!number.isEmpty()) display_ = QLatin1Char(':') + number;
}

QString XServer::status() {
    process_.waitForFinished(0);  // without an event loop its end is only seen while waiting
    const QString state = process_.state() == QProcess::NotRunning
                              ? QStringLiteral("the X server %1 ended").arg(display_)
                              : QStringLiteral("the X server %1 runs").arg(display_);
    return state + QStringLiteral("; it printed: ") +
           QString::fromLocal8Bit(process_.readAllStandardError().right(2000));
}

XServer::~XServer() {
    process_.terminate();
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(1000);
}

}  // namespace testsupport
