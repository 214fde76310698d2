/*
 * Runs the start-up steps that need the services but no window yet. checkSingleInstance stops a
 * second copy with an error box. openDatabase opens the data module. When draft.dat is damaged, it
 * offers the newest backup that passes the checks, swaps that backup in and opens again, filling
 * the DatabaseRecovery its caller keeps. reportRecovery is called later with that record to trace
 * and announce the replacement.
 */
#include "speaker/app/startup.h"

#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "platform/system/singleinstance.h"
#include "platform/trace/trace.h"
#include "speaker/core/dm.h"
#include "speaker/services/backup.h"

#include <QDir>
#include <QFileInfo>

namespace app {

bool checkSingleInstance(const platform::SingleInstance& lock, platform::Prompter& prompter) {
    if (!lock.alreadyRunning()) return true;
    prompter.message({platform::MessageKind::Error, QStringLiteral("Quilla! !"),
                      QStringLiteral("程序已经在运行中!"), QMessageBox::Ok});
    return false;
}

std::unique_ptr<core::DM> openDatabase(core::Services& services, DatabaseRecovery* recovery) {
    platform::Prompter& prompter = *services.prompter;
    core::StartFailure failure;
    // The first open fills `failure`, and its reason leads every later message, even after a
    // second open has failed.
    if (auto dm = core::DM::open(services.programDir, prompter, &failure)) return dm;

    const QString dataPath = services.programFile(QStringLiteral("draft.dat"));
    const QString key = core::DM::databasePassword(core::DM::connectionString(dataPath));
    // A backup is looked for only when the failure marks the file as damaged; any other failure
    // goes straight to the warning. Each candidate is checked with the same password and table
    // names the data module uses.
    const QString backup =
        failure.damaged ? services::newestGoodBackup(services.programFile(QStringLiteral("backup")),
                                                     key, core::DM::tableNames())
                        : QString();
    if (backup.isEmpty()) {
        prompter.showwarning(core::DM::connectionFailureText(failure.reason) +
                             (failure.damaged
                                  ? QStringLiteral("\nbackup 文件夹里没有可以还原的备份。")
                                  : QString()));
        return nullptr;
    }
    const QString when =
        QFileInfo(backup).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    const QString question =
        core::DM::connectionFailureText(failure.reason) +
        QStringLiteral(
            "\n\n可以用最新的备份 %1（%2）恢复数据后启动，%3 将改名保存为 %4。\n"
            "现在恢复吗？%5 秒内没有回答将自动恢复。")
            .arg(QDir::toNativeSeparators(backup), when, QFileInfo(dataPath).fileName(),
                 QFileInfo(services::damagedFileName(dataPath, services.clock->now())).fileName())
            .arg(kRecoverySeconds);
    const auto answer = prompter.askWithin({platform::MessageKind::Question, QStringLiteral("询问"),
                                            question, QMessageBox::Yes | QMessageBox::No},
                                           kRecoverySeconds, QMessageBox::Yes);
    // Any answer but Yes ends the start here without a further warning.
    if (answer != QMessageBox::Yes) return nullptr;

    const services::CopyResult replaced =
        services::replaceWithBackup(dataPath, backup, services.clock->now());
    core::StartFailure again;
    std::unique_ptr<core::DM> dm;
    // The data module is opened again only when the copy succeeded; otherwise `again` stays unset
    // and the message below gives the copy's failure instead.
    if (replaced.ok) dm = core::DM::open(services.programDir, prompter, &again);
    if (!dm) {
        prompter.showwarning(core::DM::connectionFailureText(failure.reason) +
                             QStringLiteral("\n从备份恢复失败：") +
                             (replaced.ok ? again.reason
                                          : QStringLiteral("备份不能复制为 draft.dat（磁盘已满，"
                                                           "或程序文件夹不能写入）。")));
        return nullptr;
    }
    *recovery = {backup, replaced.file, failure.reason, failure.detail};
    return dm;
}

void reportRecovery(core::Services& services, const DatabaseRecovery& recovery) {
    services.trace->record(QStringLiteral("db.recovered"),
                           {{QStringLiteral("file"), recovery.backup},
                            {QStringLiteral("damaged"), recovery.damaged},
                            {QStringLiteral("reason"), recovery.reason},
                            {QStringLiteral("detail"), recovery.detail}});
    // The backup is always named; the sentence about the set-aside file is added only when one was
    // recorded.
    QString text = QStringLiteral("数据文件 draft.dat 不能使用（%1），已用备份 %2 恢复。")
                       .arg(recovery.reason, QDir::toNativeSeparators(recovery.backup));
    if (!recovery.damaged.isEmpty())
        text +=
            QStringLiteral("原文件已改名保存为 %1。").arg(QFileInfo(recovery.damaged).fileName());
    text += QStringLiteral("备份之后的修改已经不在，请检查今天的播音计划和铃声。");
    services.prompter->notify(
        {platform::MessageKind::Warning, QStringLiteral("数据已恢复"), text, QMessageBox::Ok});
}

}  // namespace app
