#pragma once
#include "platform/clock/clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace platform {

// Wall clock and monotonic tick of the machine. Its timers share one precise QTimer, armed for
// the next beat whose handler is called: timers whose beats coincide are served by one
// wake-up of the thread, and beats that rest cost nothing.
class RealClock : public Clock {
public:
    RealClock();
    QDateTime now() const override;
    qint64 tickMs() const override;
    qint64 epochMs() const override;
    qint64 suspendedMs() const override;
    void delayms(int ms) override;
    void sleepFor(int ms) override;

protected:
    void queueChanged() override;

private:
    void runDue();  // handler of the shared QTimer

    QElapsedTimer tick_;
    qint64 phaseMs_ = 0;  // the tick at start, so that whole ticks are whole wall seconds
    QTimer wheel_;
};

}  // namespace platform
