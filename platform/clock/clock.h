#pragma once
// One clock for every "now", every wait and every timer of the program. The real clock is
// the wall clock and Qt's precise timers; the virtual clock runs a whole day in seconds,
// deterministically, for tests and the rehearsal program.

#include <QDateTime>
#include <QObject>

#include <functional>
#include <limits>
#include <map>
#include <set>

namespace platform {

class Timer;

class Clock {
public:
    virtual ~Clock() = default;

    // Local wall-clock time. Schedules compare it at every tick, so clock steps are honoured.
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds; waits and pauses are measured on it. It stands still while the
    // machine sleeps.
    virtual qint64 tickMs() const = 0;
    // The wall clock as milliseconds since the epoch (UTC): no time-zone work, cheap to read.
    virtual qint64 epochMs() const { return now().toMSecsSinceEpoch(); }
    // Milliseconds the machine has slept since some fixed moment; a rise is a resume.
    virtual qint64 suspendedMs() const { return 0; }

    // Waits `ms` on the monotonic tick. On the user-interface thread the event loop keeps
    // running (timers fire, the window stays responsive); on another thread it just blocks.
    // It never returns early.
    virtual void delayms(int ms) = 0;

    // Blocks a worker thread for `ms`. On the virtual clock the thread must be registered
    // (ThreadScope) so that virtual time only advances while it waits.
    virtual void sleepFor(int ms) = 0;

    // Waits until `done()` is true or `ms` have passed; returns done(). Checked every 10 ms.
    bool waitFor(int ms, const std::function<bool()>& done);

    virtual bool isVirtual() const { return false; }

    // Registration of worker threads with the virtual clock (no-op on the real clock).
    virtual void threadStarted() {}
    virtual void threadFinished() {}
    // Work under way on a thread the clock does not know (for example synthesis for a queued
    // utterance): on the virtual clock, time does not move on until every hold is released.
    virtual void hold() {}
    virtual void release() {}

    // Ends the rest of every timer resting until a wall-clock moment (Timer::restUntilWall):
    // the wall clock stepped or the machine resumed, so their moments must be worked out anew.
    void wakeWallRests();

    // Text helpers on the current time.
    QString timeText() const;  // "hh:mm:ss", the form every schedule compares
    QString dateText() const;  // "yyyy-MM-dd"

protected:
    // The timers' beats, rests and wakes: one logic for both clocks, which differ only in
    // where their time comes from and how they wait for the next beat. Periodic timers beat on
    // a grid of their interval (at most a second), so timers whose beats coincide run in one
    // pass; a resting timer keeps its beats and its place among the timers due with it, and
    // only its handler is skipped.
    void arm(Timer* timer);     // (re)start with the timer's interval from now
    void disarm(Timer* timer);  // stop; safe when not armed
    // Before and after a timer begins or ends a rest (Timer::rest, Timer::wake).
    void restChanging(Timer* timer);
    void restChanged(Timer* timer);
    // Passes the beats before `limit` of timers that rest through them, without calling them.
    void passRestingBeats(qint64 limit);
    // Runs, in order, the timers due at or before the current tick; whether any beat was due.
    bool fireDue();
    // The tick of the earliest queued beat (resting or not), or -1.
    qint64 queuedDue() const;
    // The tick at which a handler is next called (resting beats skipped), or -1 when none is.
    qint64 nextCall() const;
    // The queue changed: a clock that waits for the next beat with a timer of its own re-arms it.
    virtual void queueChanged() {}
    // Whether the running loop was asked to end (the virtual clock's stop()).
    virtual bool halted() const { return false; }

private:
    friend class Timer;
    struct Key {
        qint64 due;
        quint64 seq;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
    };
    void queue(Timer* timer, qint64 due);
    quint64 seq_ = 0;
    std::map<Key, Timer*> queue_;
    std::map<Timer*, Key> armed_;
    std::set<Timer*> firing_;
    std::map<Timer*, qint64> deferred_;  // re-armed inside their own handler
};

// Registers the calling worker thread with the clock for its lifetime.
class ThreadScope {
public:
    explicit ThreadScope(Clock& clock) : clock_(clock) { clock_.threadStarted(); }
    ~ThreadScope() { clock_.threadFinished(); }
    ThreadScope(const ThreadScope&) = delete;
    ThreadScope& operator=(const ThreadScope&) = delete;

private:
    Clock& clock_;
};

// A window timer on a clock: the same surface as QTimer (interval, start, stop, timeout),
// plus the enabled switch the timers of the main window are described with.
class Timer : public QObject {
    Q_OBJECT
public:
    Timer(Clock& clock, int intervalMs, QObject* parent = nullptr);
    ~Timer() override;

    void setInterval(int ms);
    int interval() const { return interval_; }
    void setSingleShot(bool on) { singleShot_ = on; }
    bool isSingleShot() const { return singleShot_; }
    bool isActive() const { return active_; }

    void start();
    void start(int ms);
    void stop();
    void setEnabled(bool on) { on ? start() : stop(); }
    bool enabled() const { return active_; }

    // A periodic timer whose handler has nothing to do rests instead of ticking idly: for
    // `ms` (then it ticks again by itself) or, with no argument, until wake(). It stays on its
    // beat: the first tick after the rest is the beat it would have had all along, so the
    // times a rule acts at are the same. A resting timer costs nothing: no clock wakes up for
    // the beats it rests through.
    void rest(qint64 ms = kForever);
    // Ends a rest: the timer ticks again from its next beat (the one due now, when its place
    // among the timers due now has not come yet). Call it whenever something that the
    // handler reads has changed.
    void wake();
    // Rests until the wall clock reads `wallMs` (ms since the epoch): for a rule that only
    // changes at a known time of day. The first beat at or after that moment ticks, as it
    // would have without the rest. A step of the wall clock or a resume wakes it
    // (Clock::wakeWallRests); a long rest ends a little early and rests again for what is
    // left, since the wall clock may drift from the tick the rest is measured on.
    void restUntilWall(qint64 wallMs);
    bool resting() const { return restUntil_ != kAwake; }
    bool restingUntilWall() const { return wallRest_ && resting(); }
    static constexpr qint64 kForever = std::numeric_limits<qint64>::max();

    // Runs `fn` once after `ms` on `clock`; the timer deletes itself.
    static void singleShot(Clock& clock, int ms, QObject* context, std::function<void()> fn);

signals:
    void timeout();

private:
    friend class Clock;
    void fire();
    // For the clock: whether the beat at `tick` falls in a rest (a rest that is over ends).
    bool restingAt(qint64 tick);
    qint64 restUntil() const { return restUntil_; }

    static constexpr qint64 kAwake = -1;
    Clock& clock_;
    int interval_;
    bool singleShot_ = false;
    bool active_ = false;
    qint64 restUntil_ = kAwake;  // clock tick at which the rest ends
    bool wallRest_ = false;      // the rest was set by restUntilWall
};

}  // namespace platform
