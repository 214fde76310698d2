#pragma once
// Runs the event loop until `signal` of `sender` comes, after calling `start`; false when it
// did not come within `ms` (for work done on other threads or in child programs).

#include <QEventLoop>
#include <QTimer>

#include <functional>

template <class Sender, class Signal>
bool waitForSignal(Sender* sender, Signal signal, int ms, const std::function<void()>& start) {
    QEventLoop loop;
    bool came = false;
    auto connection = QObject::connect(sender, signal, &loop, [&] {
        came = true;
        loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (start) start();
    if (!came) loop.exec();
    QObject::disconnect(connection);
    return came;
}
