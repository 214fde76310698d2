#pragma once
// A private desktop for the real program started as a process: an X server of its own and a
// copy of the staged program folder.

#include <QProcess>
#include <QString>

namespace testsupport {

// Copies the staged program folder (program, database, sounds) into `target`.
bool copyProgramFolder(const QString& source, const QString& target);

// A private X server (Xvfb, 1024×768), on the first free display it finds itself.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // ":N", or empty when the server did not start.
    QString display() const { return display_; }
    // For a failure's report: whether the server still runs, and what it printed.
    QString status();

private:
    QProcess process_;
    QString display_;
};

}  // namespace testsupport
