#include "sim/rehearsal.h"

#include "common/paths.h"
#include "platform/audio/audioengine.h"
#include "platform/clock/realclock.h"
#include "platform/clock/virtualclock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "sim/actions.h"
#include "sim/shot.h"
#include "speaker/app/mainwindow.h"
#include "speaker/app/runtime.h"
#include "speaker/app/windows.h"
#include "speaker/core/services.h"
#include "speaker/remote/remotehandler.h"
#include "speaker/services/password.h"

#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace sim {

int rehearse(const Options& options, const std::function<void(const QJsonObject&)>& sink) {
    // The virtual clock turns its time into local time many times a virtual second; with TZ
    // unset the C library looks at /etc/localtime again each time. The same zone, named. On
    // the real clock the zone is looked up as the program does, so a change of it is seen.
    if (!options.real && !qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    std::unique_ptr<platform::VirtualClock> virtualClock;
    std::unique_ptr<platform::RealClock> realClock;
    if (options.real)
        realClock = std::make_unique<platform::RealClock>();
    else
        virtualClock = std::make_unique<platform::VirtualClock>(options.from);
    platform::Clock& clock = options.real ? static_cast<platform::Clock&>(*realClock)
                                          : static_cast<platform::Clock&>(*virtualClock);
    // On the real clock the rehearsal is an event loop that ends at --to or when the program
    // quits.
    QEventLoop realLoop;
    bool quitting = false;
    auto stop = [&] {
        quitting = true;
        if (virtualClock) virtualClock->stop();
        realLoop.quit();
    };
    platform::ScriptedPrompter prompter;
    prompter.setDefaultYes(options.answerYes);
    for (const QString& file : options.files) prompter.queueFile(file);
    const QString password = options.password;
    prompter.setDialogScript(QStringLiteral("f_password"), [password](QDialog& dialog) {
        return services::typePassword(static_cast<services::Tf_password&>(dialog), password);
    });
    app::Runtime runtime(clock, prompter, QFileInfo(options.folder).absoluteFilePath(),
                         options.sound ? platform::makePulseAudioEngine(clock)
                                       : platform::makeNullAudioEngine(clock, options.wav));
    if (options.log) runtime.writeAsRunLog();
    platform::Trace& trace = runtime.trace();
    trace.addSink(sink);
    core::Services& services = runtime.services();
    services.openUrl = [&trace](const QUrl& url, const std::function<void(const QString&)>&) {
        trace.record(QStringLiteral("open"), {{QStringLiteral("url"), url.toString()}});
    };
    services.quit = stop;
    // Random play orders follow the seed, so the same script plays the same tracks again.
    services.random = [generator = QRandomGenerator(options.seed)](int count) mutable {
        return int(generator.bounded(count));
    };
    // The autostart entry of a rehearsal goes to a folder of its own, never the user's.
    QTemporaryDir autostartHome;
    services.autostartDir = autostartHome.path() + QStringLiteral("/autostart");

    // On the virtual clock nothing may reach the rehearsal from outside: --remote requests go
    // to the handler, not a port. On the real clock it listens as the program would.
    services.networkAllowed = options.real;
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
    // One action as a person would give it. The action is recorded before it runs, so its
    // consequences follow it.
    auto runAction = [&trace](const Action& action) {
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
        // Nothing is woken here: what a command changes, the command itself makes its
        // schedulers look at again, as it does when a person gives it.
        const bool done = action.isSet ? assign(target, action.value) : perform(target);
        if (!done) {
            trace.record(
                QStringLiteral("error"),
                {{QStringLiteral("name"), action.name},
                 {QStringLiteral("text"), QStringLiteral("the widget does not take this action")}});
        }
    };
    // How long from now until a scripted moment. On the real clock "now" is read once, so
    // moments that are equal get equal waits whatever the time taken to set their timers.
    const QDateTime scheduledAt = clock.now();
    auto delayUntil = [&](const QDateTime& at) {
        return int(options.real ? std::max<qint64>(scheduledAt.msecsTo(at), 0)
                                : tickOf(at, stepsUpTo(at)));
    };
    // The actions of one moment run in the order of the script, from one timer: on the real
    // clock, timers set one after another for the same moment could fire in any order.
    for (size_t first = 0; first < actions.size();) {
        size_t last = first;
        while (last < actions.size() && actions[last].at == actions[first].at) ++last;
        const Action& action = actions[first];
        if (action.at >= options.from) {  // else before the rehearsal starts
            std::vector<Action> group(actions.begin() + long(first), actions.begin() + long(last));
            platform::Timer::singleShot(clock, delayUntil(action.at), nullptr, [group, runAction] {
                for (const Action& a : group) runAction(a);
            });
        }
        first = last;
    }
    // Remote requests, through the handler the network server uses, with a session of their
    // own; each one's answer is in its `remote` event.
    if (!options.remotes.empty()) {
        remote::RemoteHandler& handler = *windows->f_speaker->remoteHandler();
        handler.setTraceReads(true);
        const auto [cookie, csrf] = handler.openSession();
        for (const RemoteRequest& request : options.remotes) {
            if (request.at < options.from) continue;
            platform::Timer::singleShot(
                clock, delayUntil(request.at), nullptr,
                [&handler, request, cookie = cookie, csrf = csrf] {
                    handler.handle(remote::Request{
                        QStringLiteral("rehearsal"), request.method.toLatin1(),
                        request.target.toUtf8(), cookie, csrf, request.body.toUtf8()});
                });
        }
    }
    if (virtualClock) {
        platform::VirtualClock& vclock = *virtualClock;
        for (size_t i = 0; i < steps.size() && !vclock.stopped(); ++i) {
            const qint64 wait = stepTicks[i] - vclock.tickMs();
            // Past the end of the rehearsal (on the wall clock as it stands): no more steps.
            if (vclock.now().addMSecs(std::max<qint64>(wait, 0)) > options.to) break;
            vclock.advance(std::max<qint64>(wait, 0));
            if (vclock.stopped()) break;
            if (steps[i].suspend)
                vclock.suspend(steps[i].seconds * 1000);
            else
                vclock.jump(steps[i].seconds * 1000);
        }
        vclock.runUntil(options.to);
    } else if (!quitting) {
        // Until the wall clock reads --to (looked at again, as the clock may be stepped).
        platform::Timer end(clock, 200);
        QObject::connect(&end, &platform::Timer::timeout, [&] {
            if (clock.now() >= options.to) realLoop.quit();
        });
        end.start();
        realLoop.exec();
    }
    windows.reset();
    services.audio->flush();  // completes the --wav file
    return 0;
}

}  // namespace sim
