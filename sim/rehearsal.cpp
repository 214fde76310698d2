#include "sim/rehearsal.h"

#include "common/paths.h"
#include "platform/audio/audioengine.h"
#include "platform/clock/virtualclock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "sim/actions.h"
#include "sim/shot.h"
#include "speaker/app/mainwindow.h"
#include "speaker/app/runtime.h"
#include "speaker/app/windows.h"
#include "speaker/core/services.h"
#include "speaker/services/password.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace sim {

int rehearse(const Options& options, const std::function<void(const QJsonObject&)>& sink) {
    // The virtual clock turns its time into local time many times a virtual second; with TZ
    // unset the C library looks at /etc/localtime again each time. The same zone, named.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    platform::VirtualClock clock(options.from);
    platform::ScriptedPrompter prompter;
    prompter.setDefaultYes(options.answerYes);
    for (const QString& file : options.files) prompter.queueFile(file);
    const QString password = options.password;
    prompter.setDialogScript(QStringLiteral("f_password"), [password](QDialog& dialog) {
        return services::typePassword(static_cast<services::Tf_password&>(dialog), password);
    });
    app::Runtime runtime(clock, prompter, QFileInfo(options.folder).absoluteFilePath(),
                         platform::makeNullAudioEngine(clock, options.wav));
    if (options.log) runtime.writeAsRunLog();
    platform::Trace& trace = runtime.trace();
    trace.addSink(sink);
    core::Services& services = runtime.services();
    services.openUrl = [&trace](const QUrl& url) {
        trace.record(QStringLiteral("open"), {{QStringLiteral("url"), url.toString()}});
        return true;
    };
    services.quit = [&clock] { clock.stop(); };
    // Random play orders follow the seed, so the same script plays the same tracks again.
    services.random = [generator = QRandomGenerator(options.seed)](int count) mutable {
        return int(generator.bounded(count));
    };
    // The autostart entry of a rehearsal goes to a folder of its own, never the user's.
    QTemporaryDir autostartHome;
    services.autostartDir = autostartHome.path() + QStringLiteral("/autostart");

    auto windows = app::createWindows(services);
    if (!windows) return 1;
    windows->f_speaker->showMaximized();

    // Steps and suspends move the wall clock but not the rehearsal's own time (the tick):
    // a moment after a step is reached that much sooner (or later) on the tick. A moment that
    // a forward step skipped comes right after the step.
    std::vector<ClockStep> steps;
    for (const ClockStep& step : options.steps)
        if (step.at >= options.from) steps.push_back(step);
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ClockStep& a, const ClockStep& b) { return a.at < b.at; });
    std::vector<qint64> stepTicks;
    auto tickOf = [&](const QDateTime& at, size_t stepsBefore) {
        qint64 offset = 0, floor = 0;
        for (size_t i = 0; i < stepsBefore; ++i) {
            offset += steps[i].seconds * 1000;
            floor = stepTicks[i];
        }
        return std::max(floor, options.from.msecsTo(at) - offset);
    };
    for (size_t i = 0; i < steps.size(); ++i) stepTicks.push_back(tickOf(steps[i].at, i));
    auto stepsUpTo = [&](const QDateTime& at) {
        size_t n = 0;
        while (n < steps.size() && steps[n].at <= at) ++n;
        return n;
    };

    std::vector<Action> actions = options.actions;
    std::stable_sort(actions.begin(), actions.end(),
                     [](const Action& a, const Action& b) { return a.at < b.at; });
    for (const Action& action : actions) {
        if (action.at < options.from) continue;  // before the rehearsal starts
        const qint64 delay = tickOf(action.at, stepsUpTo(action.at));
        platform::Timer::singleShot(clock, int(delay), nullptr, [action, &trace, &clock] {
            // The action is recorded before it runs, so its consequences follow it.
            QJsonObject fields{{QStringLiteral("name"), action.name}};
            QObject* target = findTarget(action.name);
            if (action.isShot) {
                // A picture changes nothing: recorded after it was taken, with its size.
                fields.insert(QStringLiteral("file"), action.value);
                QString error = QStringLiteral("not found");
                const QSize size = target ? shoot(target, action.value, &error) : QSize();
                if (size.isEmpty()) {
                    fields.insert(QStringLiteral("error"), error);
                } else {
                    fields.insert(QStringLiteral("width"), size.width());
                    fields.insert(QStringLiteral("height"), size.height());
                }
                trace.record(QStringLiteral("shot"), fields);
                return;
            }
            if (action.isSet) fields.insert(QStringLiteral("value"), action.value);
            if (!target) fields.insert(QStringLiteral("error"), QStringLiteral("not found"));
            trace.record(action.isSet ? QStringLiteral("set") : QStringLiteral("do"), fields);
            if (!target) return;
            // As any input of a person does: what the command changes, the schedulers see at
            // their next beat.
            clock.wakeWallRests();
            const bool done = action.isSet ? assign(target, action.value) : perform(target);
            if (!done) {
                trace.record(QStringLiteral("error"),
                             {{QStringLiteral("name"), action.name},
                              {QStringLiteral("text"),
                               QStringLiteral("the widget does not take this action")}});
            }
        });
    }
    for (size_t i = 0; i < steps.size() && !clock.stopped(); ++i) {
        const qint64 wait = stepTicks[i] - clock.tickMs();
        // Past the end of the rehearsal (on the wall clock as it stands): no more steps.
        if (clock.now().addMSecs(std::max<qint64>(wait, 0)) > options.to) break;
        clock.advance(std::max<qint64>(wait, 0));
        if (clock.stopped()) break;
        if (steps[i].suspend)
            clock.suspend(steps[i].seconds * 1000);
        else
            clock.jump(steps[i].seconds * 1000);
    }
    clock.runUntil(options.to);
    windows.reset();
    services.audio->flush();  // completes the --wav file
    return 0;
}

}  // namespace sim
