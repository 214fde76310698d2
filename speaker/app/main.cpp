// The broadcasting assistant. Every file it uses by name is in its program folder: the folder
// of this executable, or the user's own folder when it was installed from the package.

#include "common/qttranslations.h"
#include "platform/audio/audioengine.h"
#include "platform/clock/realclock.h"
#include "platform/prompter/prompter.h"
#include "platform/system/autostart.h"
#include "platform/system/desktopopen.h"
#include "platform/system/power.h"
#include "platform/system/singleinstance.h"
#include "speaker/app/mainwindow.h"
#include "speaker/app/programfolder.h"
#include "speaker/app/runtime.h"
#include "speaker/app/startup.h"
#include "speaker/app/windows.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const common::QtTranslations translations;
    QApplication::setApplicationName(QString::fromLatin1(app::kProductName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(app::kProductName));

    platform::RealClock clock;
    platform::WidgetPrompter prompter;
    platform::SingleInstance lock(QString::fromLatin1(app::kProductName));
    if (!app::checkSingleInstance(lock, prompter)) return 0;

    const app::ProgramFolder folder =
        app::programFolder(QCoreApplication::applicationDirPath(),
                           QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                           QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    if (!folder.problem.isEmpty())
        prompter.notifywarning(QStringLiteral("无法准备程序文件夹：%1").arg(folder.problem));
    app::Runtime runtime(clock, prompter, folder.path, platform::makePulseAudioEngine(clock));
    runtime.writeAsRunLog();
    core::Services& services = runtime.services();
    {
        core::Preferences prefs = services.preferences();
        app::useMusicFolderByDefault(prefs, folder.musicFolder);
    }
    services.openUrl = [](const QUrl& url, std::function<void(const QString&)> failed) {
        platform::openWithDesktop(url, QCoreApplication::instance(),
                                  [failed](bool opened, const QString& why) {
                                      if (!opened && failed) failed(why);
                                  });
    };
    // exit(), not quit(): Qt's quit() first asks every window to close, and the main window's
    // close box only minimises, so the request would be refused and the program keep running.
    // Queued: a shutdown at the first tick asks to end before the event loop runs.
    services.quit = [] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    runtime.setPowerControl(platform::makeSystemPowerControl());
    services.autostartDir = platform::Autostart::defaultDir();
    services.programPath = QCoreApplication::applicationFilePath();

    auto windows = app::createWindows(services);
    if (!windows) return 1;
    windows->f_speaker->showMaximized();
    // The end of the desktop session saves and ends the program; it never powers off.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, windows->f_speaker.get(),
                     &app::Tf_speaker::sessionEnd);
    return QApplication::exec();
}
