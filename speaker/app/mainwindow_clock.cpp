// The main window's watch of the wall clock: every scheduler looks through it before it
// compares the clock, so a new date rebuilds the day's lists before any entry of that day is
// due, and a step or a resume is noticed at the first tick after it. Notices raised without a
// person (a rebuild, the start-up) also go to the status bar.
#include "platform/clock/clock.h"
#include "platform/clock/clockwatch.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "speaker/app/mainwindow.h"
#include "speaker/bellschedule/bellscheduler.h"
#include "speaker/broadcast/textscheduler.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/core/prefvalues.h"
#include "speaker/core/services.h"
#include "speaker/timeann/timeann.h"

#include <QJsonObject>

namespace app {

void Tf_speaker::buildClockWatch() {
    clockWatch_ = new platform::ClockWatch(*services_.clock, this);
    platform::ClockWatch* watch = clockWatch_;
    auto look = [watch] { watch->check(); };
    textScheduler_->checkClock = look;
    bellScheduler_->checkClock = look;
    announcer->checkClock = look;
    auto seconds = [](qint64 ms) { return double(ms) / 1000.0; };
    connect(watch, &platform::ClockWatch::jumped, this, [this, seconds](qint64 ms) {
        services_.trace->record(QStringLiteral("clock.jump"),
                                {{QStringLiteral("seconds"), seconds(ms)}});
        afterClockStep();
    });
    connect(watch, &platform::ClockWatch::resumed, this, [this, seconds](qint64 ms) {
        services_.trace->record(QStringLiteral("clock.resume"),
                                {{QStringLiteral("seconds"), seconds(ms)}});
        afterClockStep();
    });
    connect(watch, &platform::ClockWatch::dateChanged, this, &Tf_speaker::newDay);
    services_.prompter->setNoticeSink([this](const QString& text) { setStatusText(3, text); });
}

void Tf_speaker::afterClockStep() {
    // Windows stepped over are marked passed (they do not play late); the played marks stay,
    // so a step back plays nothing twice.
    bellScheduler_->clockStepped();
    textScheduler_->chkhaveplayed1();
}

void Tf_speaker::newDay(const QDate& today) {
    // The watch holds the date of the last rebuild; the preferences file only records it.
    services_.preferences().writeDate(core::pref::Opendate, today);
    services_.trace->record(QStringLiteral("datechange"),
                            {{QStringLiteral("date"), core::dateText(today)}});
    emit dateChanged(today);
}

}  // namespace app
