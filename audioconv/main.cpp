// The WAV/MP3 converter: a window of its own, no settings. With --trace it prints what each
// encoder did as JSON Lines on its standard output.

#include "audioconv/form1.h"
#include "common/qttranslations.h"
#include "platform/clock/realclock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"

#include <QApplication>
#include <QJsonDocument>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const common::QtTranslations translations;
    QApplication::setApplicationName(QStringLiteral("audioconv"));

    platform::RealClock clock;
    platform::Trace trace(clock);
    if (QCoreApplication::arguments().contains(QStringLiteral("--trace")))
        trace.addSink([](const QJsonObject& event) {
            std::fputs(QJsonDocument(event).toJson(QJsonDocument::Compact).constData(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        });
    platform::WidgetPrompter prompter;
    prompter.setTrace(&trace);

    audioconv::TForm1 form(prompter, &trace);
    form.setFixedSize(form.sizeHint().expandedTo(form.size()));
    if (const QScreen* screen = form.screen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.show();
    return QApplication::exec();
}
