// The WAV/MP3 converter: a window of its own, no settings. With --trace it prints what each
// encoder did as JSON Lines on its standard output. With --do/--set (and --file for the file
// dialog) it runs a script instead of waiting for a person: the actions in order, then it waits
// for the conversions and ends.

#include "audioconv/form1.h"
#include "common/qttranslations.h"
#include "platform/clock/realclock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "sim/actions.h"

#include <QApplication>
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

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const common::QtTranslations translations;
    QApplication::setApplicationName(QStringLiteral("audioconv"));

    bool trace = false;
    std::vector<sim::Step> steps;
    QStringList files;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--trace")) {
            trace = true;
        } else if (a == QLatin1String("--file") && hasValue) {
            files << args[++i];
        } else if (a == QLatin1String("--do") && hasValue) {
            steps.push_back({false, args[++i], {}});
        } else if (a == QLatin1String("--set") && hasValue) {
            const std::optional<sim::Step> step = sim::setStep(args[++i]);
            if (!step) {
                std::fprintf(stderr, "audioconv: --set wants NAME=VALUE\n");
                return 2;
            }
            steps.push_back(*step);
        } else {
            std::fprintf(stderr,
                         "usage: audioconv [--trace] [--file PATH]... [--set NAME=VALUE]... "
                         "[--do NAME]...\n");
            return 2;
        }
    }
    const bool scripted = !steps.empty();

    platform::RealClock clock;
    platform::Trace events(clock);
    if (trace || scripted) events.addSink(print);
    std::unique_ptr<platform::Prompter> prompter;
    if (scripted) {
        auto scriptedPrompter = std::make_unique<platform::ScriptedPrompter>();
        // All chosen files are one answer of the (multi-file) open dialog.
        if (!files.isEmpty()) scriptedPrompter->queueFiles(files);
        prompter = std::move(scriptedPrompter);
    } else {
        prompter = std::make_unique<platform::WidgetPrompter>();
    }
    prompter->setTrace(&events);

    audioconv::TForm1 form(*prompter, &events);
    sim::showFixedCentred(form);
    if (!scripted) return QApplication::exec();

    int status = 0;
    QTimer::singleShot(0, &form, [&] {
        status = sim::runSteps(
            steps, [&](const QString& ev, const QJsonObject& f) { events.record(ev, f); });
        if (!form.converter().busy()) {
            QCoreApplication::exit(status);
            return;
        }
        QObject::connect(&form.converter(), &audioconv::Converter::finished, &form,
                         [&] { QCoreApplication::exit(status); });
    });
    return QApplication::exec();
}
