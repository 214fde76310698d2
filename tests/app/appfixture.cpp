/*
 * Sets up each test against its own temporary program folder, virtual clock, scripted prompter and
 * trace, and swaps the hooks with outside effects (power, opening a URL, beeping, quitting) for
 * recorders the tests can inspect. A test calls installDatabase before start, because start
 * creates the windows against the copied draft.dat. Until a test calls typeAtPasswordDialog
 * itself, every password dialog receives empty text.
 */
#include "appfixture.h"

#include "common/paths.h"
#include "speaker/app/mainwindow.h"
#include "speaker/core/loudness.h"
#include "speaker/services/password.h"
#include "tests/support/services.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>

AppTest::AppTest(const QDateTime& start) : clock(start) {
    testsupport::wireServices(services, dir.path(), clock, prompter, trace);
    services.power = &power;
    // Opening a URL only records a trace event; the second parameter is ignored, so nothing is
    // ever reported back.
    services.openUrl = [this](const QUrl& url, const std::function<void(const QString&)>&) {
        trace.record(QStringLiteral("open"), {{QStringLiteral("url"), url.toString()}});
    };
    services.beep = [this](int hz, int ms) { beeps.push_back({hz, ms}); };
    services.quit = [this] { ++quitCalls; };
    typeAtPasswordDialog(QString());
}

void AppTest::installDatabase() {
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                            services.programFile(QStringLiteral("draft.dat"))));
}

void AppTest::writeIni(const QString& text) {
    QFile f(services.iniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QString AppTest::readIni() const {
    QFile f(services.iniPath());
    // A missing or unreadable ini reads as an empty string rather than failing the test.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

app::Windows& AppTest::start() {
    windows = app::createWindows(services);
    EXPECT_TRUE(windows);
    windows->f_speaker->show();
    return *windows;
}

void AppTest::settleLoudness() {
    QElapsedTimer waited;
    waited.start();
    // Spins the event loop so that worker results are delivered, for at most 20 seconds of real
    // time; the assertion below fails if the workers are still busy then.
    while (services.loudness && services.loudness->busy() && waited.elapsed() < 20000)
        QCoreApplication::processEvents();
    ASSERT_TRUE(!services.loudness || !services.loudness->busy());
}

void AppTest::typeAtPasswordDialog(const QString& text) {
    prompter.setDialogScript(QStringLiteral("f_password"), [text](QDialog& dialog) {
        return services::typePassword(static_cast<services::Tf_password&>(dialog), text);
    });
}
