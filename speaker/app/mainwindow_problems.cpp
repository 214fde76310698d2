// Problems with the program's own files, told without stopping anything: status panel 3 says
// in Chinese what is wrong, the trace keeps the engine's or the file system's own words; the
// data module has shown its Chinese box already.
#include "common/failuretext.h"
#include "speaker/app/mainwindow.h"
#include "speaker/core/dm.h"
#include "speaker/core/services.h"

#include "platform/trace/trace.h"

#include <QJsonObject>

namespace app {

void Tf_speaker::buildProblemReports() {
    connect(&dm_, &core::DM::problem, this, [this](const QString& dataset, const QString& detail) {
        setStatusText(3, QStringLiteral("数据文件 draft.dat 出错：") + common::failureText(detail));
        services_.trace->record(QStringLiteral("db.error"), {{QStringLiteral("dataset"), dataset},
                                                             {QStringLiteral("detail"), detail}});
    });
    // A failed write is told once a run (a folder in place of setinfo.ini fails every write
    // all day); each damaged file kept aside is told, whether found at start-up or later.
    services_.preferencesObserver = [this](common::IniFile::Problem problem,
                                           const QString& detail) {
        // Writes come from this thread; anything else reaches the status bar through it.
        QMetaObject::invokeMethod(
            this, [this, problem, detail] { reportPreferencesProblem(problem, detail); });
    };
}

void Tf_speaker::reportPreferencesProblem(common::IniFile::Problem problem, const QString& detail) {
    const bool failed = problem == common::IniFile::Problem::WriteFailed;
    if (failed && preferencesWriteTold_) return;
    if (failed) preferencesWriteTold_ = true;
    setStatusText(3, failed ? QStringLiteral("设置文件 setinfo.ini 不能写入，设置没有保存：") +
                                  common::failureText(detail)
                            : QStringLiteral("设置文件 setinfo.ini 已损坏，原文件已保存为 "
                                             "setinfo.ini.bad，设置已按能读出的部分重写"));
    services_.trace->record(QStringLiteral("prefs.problem"),
                            {{QStringLiteral("problem"), failed ? QStringLiteral("write-failed")
                                                                : QStringLiteral("damaged-kept")},
                             {QStringLiteral("detail"), detail}});
}

}  // namespace app
