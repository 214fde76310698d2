#include "speaker/core/dm.h"

#include <QFileInfo>
#include <QSignalBlocker>

#include <optional>

#include "common/paths.h"
#include "common/safeopen.h"
#include "common/timetext.h"
#include "platform/prompter/prompter.h"
#include "platform/store/statement.h"
#include "speaker/core/dbproblem.h"

namespace core {

namespace {

bool yes(const QVariant& v) {
    return v.isValid() && !v.isNull() && v.toInt() != 0;
}

}  // namespace

StartFailure describeStartFailure(const QString& dataPath, const QString& detail) {
    const QString name = QFileInfo(dataPath).fileName();
    if (common::fileKind(dataPath) == common::FileKind::Other)
        return {notARegularFileText(dataPath), detail, false};
    if (!QFileInfo::exists(dataPath))
        return {QStringLiteral("找不到数据文件 %1。").arg(name), detail, true};
    const auto has = [&detail](const char* words) {
        return detail.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // Locked or unreadable by rights: the file may be whole, it is never replaced.
    if (has("locked") || has("busy"))
        return {QStringLiteral("数据文件 %1 正被别的程序占用，请关闭那个程序后再启动。").arg(name),
                detail, false};
    if (has("permission") || has("readonly") || has("read-only") || has("unable to open") ||
        has("cannot open"))
        return {QStringLiteral("数据文件 %1 不能打开：请检查它和程序文件夹的读写权限。").arg(name),
                detail, false};
    if (has("empty"))
        return {QStringLiteral("数据文件 %1 是空文件，里面没有数据。").arg(name), detail, true};
    if (has("not a database") || has("encrypted"))
        return {QStringLiteral("数据文件 %1 不是本程序的数据库（已损坏，或密码不同）。").arg(name),
                detail, true};
    if (has("no such table") || has("no such column") || has("has no column"))
        return {QStringLiteral("数据文件 %1 不完整：缺少程序需要的表或字段。").arg(name), detail,
                true};
    return {QStringLiteral("数据文件 %1 已损坏，数据不能读出。").arg(name), detail, true};
}

QString notARegularFileText(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name +
           QStringLiteral(
               " 不是普通文件（可能是管道或设备），程序不能启动。请删除或改名后，"
               "从备份恢复 ") +
           name + QStringLiteral("，再启动程序。");
}

const QString DM::mp3Sql =
    QStringLiteral("select * from sch_det where scheduling=:aa order by playtime,id");

QString DM::connectionString(const QString& dataPath) {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=") +
           dataPath +
           QStringLiteral(
               ";"
               "Mode=Share Deny None;"
               "Extended Properties=\"\";"
               "Jet OLEDB:System database=\"\";"
               "Jet OLEDB:Registry Path=\"\";"
               "Jet OLEDB:Database Password=\"482604\";"
               "Jet OLEDB:Engine Type=5;"
               "Jet OLEDB:Database Locking Mode=1;"
               "Jet OLEDB:Global Partial Bulk Ops=2;"
               "Jet OLEDB:Global Bulk Transactions=1;"
               "Jet OLEDB:New Database Password=\"\";"
               "Jet OLEDB:Create System Database=False;"
               "Jet OLEDB:Encrypt Database=False;"
               "Jet OLEDB:Don't Copy Locale on Compact=False;"
               "Jet OLEDB:Compact Without Replica Repair=False;"
               "Jet OLEDB:SFP=False");
}

QString DM::databasePassword(const QString& connection) {
    // Pieces are "name=value" separated by ';' outside double quotes.
    QString piece;
    bool inQuotes = false;
    auto valueOf = [](const QString& p) -> std::optional<QString> {
        const int eq = p.indexOf(QLatin1Char('='));
        if (eq < 0 || p.left(eq).trimmed().compare(QLatin1String("Jet OLEDB:Database Password"),
                                                   Qt::CaseInsensitive) != 0)
            return std::nullopt;
        QString v = p.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            v = v.mid(1, v.size() - 2);
        return v;
    };
    for (const QChar c : connection + QLatin1Char(';')) {
        if (c == QLatin1Char('"')) inQuotes = !inQuotes;
        if (c == QLatin1Char(';') && !inQuotes) {
            if (auto v = valueOf(piece)) return *v;
            piece.clear();
        } else {
            piece += c;
        }
    }
    return {};
}

DM::DM(const QString& programDir, platform::Prompter& prompter, QObject* parent)
    : QObject(parent),
      prompter_(prompter),
      dataPath_(common::addbackslash(programDir) + QStringLiteral("draft.dat")) {
    setObjectName(QStringLiteral("DM"));

    qDraft_ = make(QStringLiteral("Q_draft"));
    qDraft_->setSql(QStringLiteral("select * from draft where txtplay=-1 order by playtime "));
    qTmp_ = make(QStringLiteral("q_tmp"));
    qTextfile_ = make(QStringLiteral("Q_textfile"));
    qTextfile_->setTable(QStringLiteral("textfile"));
    qHistory_ = make(QStringLiteral("Q_history"));
    qHistory_->setSql(
        QStringLiteral("select * from history where filename<>'' order by opendate desc"));
    adoQuery1_ = make(QStringLiteral("ADOQuery1"));
    qMp3_ = make(QStringLiteral("Q_mp3"));
    qFilelist_ = make(QStringLiteral("Q_filelist"));
    qFilelist_->setSql(QStringLiteral("select * from filelist order by filename"));
    qHoliday_ = make(QStringLiteral("Q_holiday"));
    qHoliday_->setSql(QStringLiteral("select * from holiday order by date"));
    qReminder_ = make(QStringLiteral("Q_reminder"));
    qReminder_->setSql(QStringLiteral("select * from reminder"));
    qScheduling_ = make(QStringLiteral("Q_scheduling"));
    qScheduling_->setSql(QStringLiteral("select * from scheduling order by id"));
    qSchDet_ = make(QStringLiteral("Q_sch_det"));
    qSchDet_->setSql(QStringLiteral("select * from scheduling order by scheduling"));
    qTelltime_ = make(QStringLiteral("Q_telltime"));
    qTelltime_->setTable(QStringLiteral("telltime"));
    qDelaytime_ = make(QStringLiteral("q_delaytime"));
    qDelaytime_->setTable(QStringLiteral("delaytime"));
    qTmptime_ = make(QStringLiteral("Q_tmptime"));
    qTmptime_->setCachedUpdates(true);  // a working copy that is never sent back

    qDraft_->addLookupField(QStringLiteral("title"), QStringLiteral("textfileid"), qTextfile_,
                            QStringLiteral("ID"), QStringLiteral("title"));
    qDraft_->setBeforePost([this](Dataset& ds) { return checkPlan(ds); });
    qMp3_->setBeforePost([this](Dataset& ds) { return checkEntry(ds); });

    for (Dataset* ds : {qDraft_, qMp3_})
        connect(ds, &Dataset::dataChange, this, [this] { datachanged = true; });
    for (Dataset* ds : {qTextfile_, qTelltime_})
        connect(ds, &Dataset::dataChange, this, [this] { telltimechanged = true; });
    connect(qTmptime_, &Dataset::afterEdit, this, [this] { tmpmodified = true; });
    connect(qTmptime_, &Dataset::afterDelete, this, [this] { tmpmodified = true; });
}

Dataset* DM::make(const QString& name) {
    auto* ds = new Dataset(conn_, name, this);
    // Database errors that no rule names: the user reads what is wrong with draft.dat and what
    // to do; the engine's English text goes to the status bar and the trace (problem()). The
    // box comes once per kind and dataset, so a failing rebuild does not repeat it all day.
    connect(ds, &Dataset::failed, this, [this, ds](const QString& text) {
        const DatabaseProblem p = describeDatabaseError(ds->objectName(), text);
        emit problem(ds->objectName(), text);
        const QString key =
            ds->objectName() + QLatin1Char('/') + QString::number(static_cast<int>(p.kind));
        if (told_.contains(key)) return;
        told_.insert(key);
        prompter_.message(
            {platform::MessageKind::Error, QStringLiteral("Error"), p.text, QMessageBox::Ok});
    });
    return ds;
}

namespace {
// Brings an older file's tables up to this program's columns (the school calendar's columns of
// holiday); rows keep their meaning. False when the file cannot be changed.
bool migrate(platform::Database& db) {
    // The school calendar's columns of holiday; a row without them is a date without
    // broadcasts as before (kind empty).
    static const char* const kHolidayColumns[][2] = {
        {"kind", "TEXT"},        // empty: no broadcasts; makeup, special, break, season
        {"enddate", "TEXT"},     // last day of a break
        {"weekday", "INTEGER"},  // the weekday a make-up day runs as (1 Monday .. 7 Sunday)
        {"scheduling", "TEXT"},  // the timetable of a special day or a change of season
        {"origin", "TEXT"},      // "ics" for imported rows; empty for rows made by hand
    };
    QStringList present;
    {
        platform::Statement info(db, QStringLiteral("PRAGMA table_info(holiday)"));
        while (info.ok() && info.step() == platform::StepResult::Row)
            present << info.value(QStringLiteral("name")).toString().toLower();
    }
    if (present.isEmpty()) return false;  // no table holiday: not a file of this program
    for (const auto& [name, type] : kHolidayColumns) {
        if (present.contains(QLatin1String(name))) continue;
        if (!db.exec(QStringLiteral("ALTER TABLE holiday ADD COLUMN \"%1\" %2")
                         .arg(QLatin1String(name), QLatin1String(type))))
            return false;
    }
    return true;
}
}  // namespace

bool DM::connectAndOpen(QString* detail) {
    const QString connection = connectionString(dataPath_);
    conn_.close();
    if (!conn_.open(dataPath_, databasePassword(connection))) {
        *detail = conn_.errorText();
        return false;
    }
    // Damage in pages the first reads do not touch would otherwise surface in the middle of
    // the day; found now, the start can offer a backup instead.
    {
        platform::Statement check(conn_, QStringLiteral("PRAGMA quick_check"));
        if (!check.ok() || check.step() != platform::StepResult::Row ||
            check.value(0).toString() != QLatin1String("ok")) {
            *detail = check.errorText().isEmpty()
                          ? QStringLiteral("database disk image is malformed")
                          : check.errorText();
            return false;
        }
    }
    // A file that cannot be changed (read-only) still runs: its rows read as before.
    migrate(conn_);
    // A keyed file without our tables is as unusable as a wrong key.
    for (Dataset* ds : {qTelltime_, qHistory_, qTextfile_, qDraft_, qFilelist_, qHoliday_,
                        qReminder_, qScheduling_, qSchDet_, qDelaytime_}) {
        const QSignalBlocker quiet(ds);
        if (!ds->open()) {
            *detail = ds->errorText();
            return false;
        }
    }
    return true;
}

QStringList DM::tableNames() {
    return {QStringLiteral("draft"),      QStringLiteral("textfile"), QStringLiteral("holiday"),
            QStringLiteral("scheduling"), QStringLiteral("sch_det"),  QStringLiteral("telltime"),
            QStringLiteral("delaytime"),  QStringLiteral("filelist"), QStringLiteral("history"),
            QStringLiteral("reminder")};
}

bool DM::reopen() {
    // A restored backup may come from before the school calendar.
    bool ok = migrate(conn_);
    for (Dataset* ds : findChildren<Dataset*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!ds->isOpen() || ds == qTmptime_) continue;  // the working copy is rebuilt by its owner
        ds->cancel();
        ok = ds->requery() && ok;
    }
    return ok;
}

QString DM::connectionFailureText(const QString& reason) {
    return QStringLiteral("数据连接失败!\n") + reason;
}

std::unique_ptr<DM> DM::open(const QString& programDir, platform::Prompter& prompter,
                             StartFailure* failure, QObject* parent) {
    std::unique_ptr<DM> dm(new DM(programDir, prompter, parent));
    // A pipe or a device in the file's place would block the first read for good.
    if (common::fileKind(dm->dataPath_) == common::FileKind::Other) {
        *failure = describeStartFailure(dm->dataPath_, QStringLiteral("not a regular file"));
        return nullptr;
    }
    QString detail;
    if (!dm->connectAndOpen(&detail)) {
        dm->conn_.close();
        *failure = describeStartFailure(dm->dataPath_, detail);
        return nullptr;
    }
    return dm;
}

std::unique_ptr<DM> DM::create(const QString& programDir, platform::Prompter& prompter,
                               QObject* parent) {
    StartFailure failure;
    auto dm = open(programDir, prompter, &failure, parent);
    if (!dm) prompter.showwarning(connectionFailureText(failure.reason));
    return dm;
}

bool DM::checkTimes(Dataset& ds) {
    const QString start = ds.field(QStringLiteral("playtime")).toString().trimmed();
    const QString end = ds.field(QStringLiteral("endtime")).toString().trimmed();
    if (!common::isTimeText(start) || !common::isTimeText(end)) {
        prompter_.showwarning(QStringLiteral("开始时间或结束时间格式不对! 按ESC取消"));
        return false;
    }
    // Blanks around a time would break the text comparisons of the schedulers.
    if (ds.field(QStringLiteral("playtime")).toString() != start)
        ds.setField(QStringLiteral("playtime"), start);
    if (ds.field(QStringLiteral("endtime")).toString() != end)
        ds.setField(QStringLiteral("endtime"), end);
    if (start > end) {
        prompter_.showwarning(QStringLiteral("开始时间不能大于结束时间! 按ESC取消"));
        ds.cancel();
        return false;
    }
    return true;
}

bool DM::checkPlan(Dataset& ds) {
    if (!checkTimes(ds)) return false;
    const bool repeat = yes(ds.field(QStringLiteral("dumpplay")));
    if (yes(ds.field(QStringLiteral("txtplay"))) && repeat &&
        ds.field(QStringLiteral("stoptime")).toInt() < 0)
        ds.setField(QStringLiteral("stoptime"), 0);
    if (repeat) ds.setField(QStringLiteral("isstop"), true);
    return true;
}

bool DM::checkEntry(Dataset& ds) {
    if (!checkTimes(ds)) return false;
    const bool repeat = yes(ds.field(QStringLiteral("dumpplay")));
    if (yes(ds.field(QStringLiteral("txtplay"))) && repeat) {
        const QVariant interval = ds.field(QStringLiteral("stoptime"));
        if (!interval.isValid() || interval.isNull() || interval.toInt() <= 0) {
            prompter_.showwarning(QStringLiteral("重复播放时间间隔不能为 0 ! 按ESC取消"));
            return false;
        }
    }
    if (repeat) ds.setField(QStringLiteral("isstop"), true);
    return true;
}

}  // namespace core

#include "moc_dm.cpp"
