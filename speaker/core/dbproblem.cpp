/*
 * Turns the name of a failed dataset and the engine's error text into a problem kind and a Chinese
 * message for the user. featureOf finds the feature a dataset serves. describeDatabaseError sorts
 * the detail text with common::failureKind and builds the message from fixed sentences.
 * Missing-part, damaged and other errors also name the affected feature and the restore advice.
 * Read-only, disk-full and locked errors carry neither.
 */
#include "speaker/core/dbproblem.h"

#include "common/failuretext.h"

namespace core {

namespace {

// The feature a dataset serves, as the user knows it.
QString featureOf(const QString& dataset) {
    // Several datasets serve the same feature, so a feature name repeats across entries.
    static const struct {
        const char* dataset;
        const char* feature;
    } kFeatures[] = {
        {"Q_mp3", "定时铃声"},      {"Q_sch_det", "定时铃声"},       {"Q_scheduling", "定时铃声"},
        {"Q_tmptime", "定时铃声"},  {"Q_draft", "文稿播音计划"},     {"Q_textfile", "文稿播音计划"},
        {"q_tmp", "文稿播音计划"},  {"Q_holiday", "不播音日期"},     {"Q_telltime", "整点报时"},
        {"Q_filelist", "音乐列表"}, {"q_delaytime", "朗读停顿设置"}, {"Q_history", "历史打开文件"},
        {"Q_reminder", "每日一提"},
    };
    // The search is a linear scan that ignores case, so "Q_TMP" still matches "q_tmp".
    for (const auto& f : kFeatures)
        if (dataset.compare(QLatin1String(f.dataset), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(f.feature);
    // An unknown dataset gives an empty string, which drops the affected-feature sentence below.
    return QString();
}

}  // namespace

DatabaseProblem describeDatabaseError(const QString& dataset, const QString& detail) {
    const QString feature = featureOf(dataset);
    // "Q_holiday" gives its feature wrapped in Chinese quotes, followed by the sentence saying
    // that feature cannot work.
    const QString affected = feature.isEmpty() ? QString()
                                               : QStringLiteral("“") + feature +
                                                     QStringLiteral("”功能因此不能正常使用。");
    const QString restore =
        QStringLiteral("请退出程序，用“数据还原”或 backup 文件夹里的备份恢复 draft.dat。");
    switch (common::failureKind(detail)) {
        case common::FailureKind::MissingParts:
            return {DatabaseProblem::Kind::MissingPart,
                    QStringLiteral("数据文件 draft.dat 不完整：缺少程序需要的表或字段。") +
                        affected + restore};
        case common::FailureKind::ReadOnly:
            return {DatabaseProblem::Kind::ReadOnly,
                    QStringLiteral("数据文件 draft.dat 是只读的，修改没有保存。请检查 draft.dat "
                                   "和程序文件夹的写入权限（文件属性、磁盘是否写保护）。")};
        case common::FailureKind::DiskFull:
            return {DatabaseProblem::Kind::DiskFull,
                    QStringLiteral("磁盘已满，数据文件 draft.dat 不能写入，修改没有保存。"
                                   "请清理磁盘空间后再试。")};
        case common::FailureKind::Locked:
            return {
                DatabaseProblem::Kind::Busy,
                QStringLiteral("数据文件 draft.dat 正被别的程序占用，操作没有完成。请稍后再试。")};
        // All three failure kinds are reported as damage with the same message.
        case common::FailureKind::Damaged:
        case common::FailureKind::NotOurDatabase:
        case common::FailureKind::IoError:
            return {DatabaseProblem::Kind::Damaged,
                    QStringLiteral("数据文件 draft.dat 已损坏，数据不能读出或保存。") + affected +
                        restore};
        default:
            break;
    }
    // Any kind not listed above ends here, and the restore advice is only suggested if the error
    // keeps recurring.
    return {DatabaseProblem::Kind::Other,
            QStringLiteral("数据文件 draft.dat 读写出错，操作没有完成。") + affected +
                QStringLiteral("如果一再出现，") + restore};
}

}  // namespace core
