#pragma once
// Opening a file or link with the desktop's program for its type (xdg-open), checked: a desktop
// whose opener is missing, that has no program registered for the type, or whose opener fails
// says so, so the caller can show it another way instead of nothing.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

// How long a running opener may still report a failure; after that it is taken as showing the
// file (a browser started in its foreground keeps it running).
inline constexpr int kOpenerGraceMs = 8000;

// Opens `url` on a thread of its own. `done` runs on `context`'s thread: `opened` false with
// the reason when nothing could show it.
void openWithDesktop(const QUrl& url, QObject* context,
                     std::function<void(bool opened, const QString& why)> done);

}  // namespace platform
