// Problems with the program's own files, told without stopping anything: the engine's or the
// file system's detail goes into status panel 3 and the trace; the data module has shown its
// Chinese box already.
#include "speaker/app/mainwindow.h"
#include "speaker/core/dm.h"
#include "speaker/core/services.h"

#include "platform/trace/trace.h"

#include <QJsonObject>

namespace app {

void Tf_speaker::buildProblemReports() {
    connect(&dm_, &core::DM::problem, this, [this](const QString& dataset, const QString& detail) {
        setStatusText(3, QStringLiteral("draft.dat: ") + detail + QStringLiteral(" (") + dataset +
                             QLatin1Char(')'));
        services_.trace->record(QStringLiteral("db.error"), {{QStringLiteral("dataset"), dataset},
                                                             {QStringLiteral("detail"), detail}});
    });
    // Each kind once a run: a folder in place of setinfo.ini fails every write all day.
    services_.preferencesObserver = [this](common::IniFile::Problem problem,
                                           const QString& detail) {
        // Writes come from this thread; anything else reaches the status bar through it.
        QMetaObject::invokeMethod(
            this, [this, problem, detail] { reportPreferencesProblem(problem, detail); });
    };
}

void Tf_speaker::reportPreferencesProblem(common::IniFile::Problem problem, const QString& detail) {
    const bool failed = problem == common::IniFile::Problem::WriteFailed;
    bool& told = failed ? preferencesWriteTold_ : preferencesDamageTold_;
    if (told) return;
    told = true;
    setStatusText(3, failed
                         ? QStringLiteral("设置文件 setinfo.ini 不能写入，设置不会保存: ") + detail
                         : QStringLiteral("设置文件 setinfo.ini 已损坏，原文件已保存为 "
                                          "setinfo.ini.bad: ") +
                               detail);
    services_.trace->record(QStringLiteral("prefs.problem"),
                            {{QStringLiteral("problem"), failed ? QStringLiteral("write-failed")
                                                                : QStringLiteral("damaged-kept")},
                             {QStringLiteral("detail"), detail}});
}

}  // namespace app
