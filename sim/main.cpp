// speaker-sim: rehearses the broadcasting day of a program folder on a virtual clock (or, with
// --real, on the real one) and prints what the program would do as JSON Lines.

#include "common/qttranslations.h"
#include "sim/options.h"
#include "sim/rehearsal.h"

#include <QApplication>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
const char* const kUsage =
    "usage: speaker-sim --folder DIR --from \"YYYY-MM-DD hh:nn:ss\" --to \"YYYY-MM-DD hh:nn:ss\"\n"
    "       speaker-sim --folder DIR --day YYYY-MM-DD ...\n"
    "       speaker-sim --folder DIR --real --to \"YYYY-MM-DD hh:nn:ss\" [--sound] [--desktop] "
    "...\n"
    "                   [--answer yes|no] [--password TEXT] [--wav FILE] [--log] [--seed N]\n"
    "                   [--file PATH]...\n"
    "                   [--jump \"[YYYY-MM-DD ]hh:nn:ss SECONDS\"]...\n"
    "                   [--suspend \"[YYYY-MM-DD ]hh:nn:ss SECONDS\"]...\n"
    "                   [--do \"[YYYY-MM-DD ]hh:nn:ss NAME\"]...\n"
    "                   [--set \"[YYYY-MM-DD ]hh:nn:ss NAME=VALUE\"]...\n"
    "                   [--shot \"[YYYY-MM-DD ]hh:nn:ss NAME=FILE.png\"]...\n"
    "                   [--remote \"[YYYY-MM-DD ]hh:nn:ss METHOD PATH [JSON]\"]...\n";
}

int main(int argc, char** argv) {
    // Offscreen unless --desktop asks for the desktop's own platform (X11 or Wayland, which
    // only a rehearsal on the real clock may take); options of the offscreen platform (a
    // screen size through "offscreen:configfile=FILE") are kept.
    const bool desktop = std::any_of(argv + 1, argv + argc,
                                     [](const char* a) { return !std::strcmp(a, "--desktop"); });
    if (!desktop && !qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const common::QtTranslations translations;
    QString error;
    const auto options = sim::parseOptions(QApplication::arguments().mid(1), &error);
    if (!options) {
        std::fprintf(stderr, "speaker-sim: %s\n%s", qPrintable(error), kUsage);
        return 2;
    }
    return sim::rehearse(*options, [](const QJsonObject& event) {
        const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact);
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
}
