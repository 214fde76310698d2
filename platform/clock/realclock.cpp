#include "platform/clock/realclock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace platform {

RealClock::RealClock() : phaseMs_(QDateTime::currentMSecsSinceEpoch() % 1000) {
    tick_.start();
    wheel_.setSingleShot(true);
    wheel_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wheel_, &QTimer::timeout, [this] { runDue(); });
}

QDateTime RealClock::now() const {
    return QDateTime::currentDateTime();
}

qint64 RealClock::tickMs() const {
    return tick_.elapsed() + phaseMs_;
}

qint64 RealClock::epochMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 RealClock::suspendedMs() const {
    // The boot-time clock goes on while the machine sleeps, the monotonic one (the tick's)
    // does not: their difference grows by each sleep.
    timespec boot{}, mono{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    return (qint64(boot.tv_sec) - qint64(mono.tv_sec)) * 1000 +
           (qint64(boot.tv_nsec) - qint64(mono.tv_nsec)) / 1000000;
}

void RealClock::delayms(int ms) {
    if (ms <= 0) return;
    auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        sleepFor(ms);
        return;
    }
    // A local event loop keeps the window and the other timers running while we wait.
    const qint64 end = tickMs() + ms;
    while (tickMs() < end) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(end - tickMs()), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

void RealClock::sleepFor(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void RealClock::queueChanged() {
    const qint64 next = nextCall();
    if (next < 0) {
        wheel_.stop();
        return;
    }
    wheel_.start(static_cast<int>(std::clamp<qint64>(next - tickMs(), 0, 24 * 3600 * 1000)));
}

void RealClock::runDue() {
    passRestingBeats(tickMs() + 1);
    fireDue();
    queueChanged();
}

}  // namespace platform
