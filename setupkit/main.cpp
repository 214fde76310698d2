// The installer: its payload is appended to this executable (see payload.h). Given
// --do/--set (by object name, in order) and --file (answers of the folder dialog) it runs that
// script instead of waiting for a person: each action after the installation before it has
// ended, the trace on standard output, then it ends. --answer yes|no answers every question
// (default yes).

#include "common/qttranslations.h"
#include "platform/clock/realclock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "setupkit/form1.h"
#include "sim/actions.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

void print(const QJsonObject& event) {
    std::fputs(QJsonDocument(event).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int usage() {
    std::fprintf(stderr,
                 "usage: setupkit [--answer yes|no] [--file PATH]... [--set NAME=VALUE]... "
                 "[--do NAME]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const common::QtTranslations translations;
    QApplication::setApplicationName(QStringLiteral("setupkit"));

    std::vector<sim::Step> steps;
    QStringList folders;
    bool answerYes = true;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--file") && hasValue) {
            folders << args[++i];
        } else if (a == QLatin1String("--answer") && hasValue) {
            const QString v = args[++i];
            if (v != QLatin1String("yes") && v != QLatin1String("no")) return usage();
            answerYes = v == QLatin1String("yes");
        } else if (a == QLatin1String("--do") && hasValue) {
            steps.push_back({false, args[++i], {}});
        } else if (a == QLatin1String("--set") && hasValue) {
            const std::optional<sim::Step> step = sim::setStep(args[++i]);
            if (!step) return usage();
            steps.push_back(*step);
        } else {
            return usage();
        }
    }
    const bool scripted = !steps.empty();

    platform::RealClock clock;
    platform::Trace events(clock);
    if (scripted) events.addSink(print);
    std::unique_ptr<platform::Prompter> prompter;
    if (scripted) {
        auto scriptedPrompter = std::make_unique<platform::ScriptedPrompter>();
        scriptedPrompter->setDefaultYes(answerYes);
        for (const QString& f : folders) scriptedPrompter->queueFolder(f);
        prompter = std::move(scriptedPrompter);
    } else {
        prompter = std::make_unique<platform::WidgetPrompter>();
    }
    prompter->setTrace(&events);

    QString error;
    std::optional<setupkit::Payload> payload =
        setupkit::Payload::open(QCoreApplication::applicationFilePath(), &error);
    if (!payload) std::fprintf(stderr, "setupkit: %s\n", qPrintable(error));

    setupkit::TForm1 form(std::move(payload), *prompter, &events);
    sim::showFixedCentred(form);
    if (!scripted) return QApplication::exec();

    QTimer::singleShot(0, &form, [&] {
        // Each step waits for the installation it started.
        const int status = sim::runSteps(
            steps, [&](const QString& ev, const QJsonObject& f) { events.record(ev, f); },
            [&form] {
                if (!form.busy()) return;
                QEventLoop wait;
                QObject::connect(&form, &setupkit::TForm1::finished, &wait, &QEventLoop::quit);
                wait.exec();
            });
        QCoreApplication::exit(status);
    });
    return QApplication::exec();
}
