/*
 * Backs up and restores the keyed database through platform::Database connections rather than by
 * copying the live file's bytes. backupDatabase copies the live data into a .part file and
 * publishes it over the target name. restoreRefusal vets a candidate file, and newestGoodBackup
 * runs it over a folder from newest to oldest. restoreDatabase first takes a safety backup through
 * backupDatabase, then copies the candidate into the open live connection. replaceWithBackup works
 * at the file level instead: it renames the data file and its side files aside, then writes the
 * backup's bytes in their place.
 */
#include "speaker/services/backup.h"

#include "common/filepublish.h"
#include "platform/store/store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace services {

// One name per calendar day, so a second backup on the same day replaces the first.
QString backupFileName(const QDate& day) {
    return QStringLiteral("draft") + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".mbk");
}

// Seconds in the name keep two restores on the same day from sharing a safety copy, as long as
// they are at least a second apart.
QString safetyFileName(const QDateTime& now) {
    return QStringLiteral("draft_before_restore_") +
           now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".mbk");
}

CopyResult backupDatabase(platform::Database& live, const QString& key, const QString& folder,
                          const QString& fileName) {
    CopyResult result;
    result.file = QDir(folder).absoluteFilePath(fileName);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    // Written beside the target and renamed over it, so a failed backup leaves the older one.
    const QString partial = result.file + QStringLiteral(".part");
    // A .part file left by an earlier failed run is removed, so the copy starts from no file.
    QFile::remove(partial);
    {
        platform::Database target;
        if (!target.create(partial, key)) {
            result.error = target.errorText();
            QFile::remove(partial);
            return result;
        }
        if (!platform::copyDatabase(live, target, &result.error)) {
            // The target connection is closed before its file is removed.
            target.close();
            QFile::remove(partial);
            return result;
        }
    }
    // Synced before it replaces the older backup of the day: a power cut keeps one whole.
    if (!common::publishCompleted(partial, result.file, &result.error)) {
        QFile::remove(partial);
        return result;
    }
    result.ok = true;
    return result;
}

QString restoreRefusal(const QString& file, const QString& key, const QStringList& tables) {
    platform::Database candidate;
    if (!candidate.open(file, key)) return candidate.errorText();
    {
        // A sound database answers quick_check with one row reading "ok". A failed prepare, no
        // row, or any other first row counts as damage.
        platform::Statement check(candidate, QStringLiteral("PRAGMA quick_check"));
        if (!check.ok() || check.step() != platform::StepResult::Row ||
            check.value(0).toString() != QLatin1String("ok"))
            return QStringLiteral("damaged database");
    }
    QStringList present;
    platform::Statement names(candidate,
                              QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    while (names.ok() && names.step() == platform::StepResult::Row)
        present << names.value(0).toString().toLower();
    QStringList missing;
    for (const QString& table : tables)
        if (!present.contains(table.toLower())) missing << table;
    if (!missing.isEmpty()) return QStringLiteral("missing tables: ") + missing.join(u',');
    return {};
}

CopyResult restoreDatabase(platform::Database& live, const QString& key, const QString& file,
                           const QString& folder, const QString& safetyName) {
    CopyResult result;
    result.file = file;
    // The safety copy comes first; when it cannot be written, live is never touched.
    const CopyResult safety = backupDatabase(live, key, folder, safetyName);
    if (!safety.ok) {
        result.error = safety.error;
        return result;
    }
    platform::Database source;
    if (!source.open(file, key)) {
        result.error = source.errorText();
        return result;
    }
    // The pages go into the open connection in one transaction: all or nothing.
    result.ok = platform::copyDatabase(source, live, &result.error);
    return result;
}

QString newestGoodBackup(const QString& folder, const QString& key, const QStringList& tables) {
    // QDir::Time lists the newest modification first, so the first file that passes the checks is
    // returned. Every file that fails costs a full open and check.
    const QFileInfoList candidates =
        QDir(folder).entryInfoList({QStringLiteral("*.mbk")}, QDir::Files, QDir::Time);
    for (const QFileInfo& candidate : candidates)
        if (restoreRefusal(candidate.absoluteFilePath(), key, tables).isEmpty())
            return candidate.absoluteFilePath();
    return {};
}

QString damagedFileName(const QString& path, const QDateTime& now) {
    return path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

namespace {
// The engine's side files of a database file: a hot journal would be played into whatever
// file comes to stand under the name.
const QStringList kSideFiles = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                QStringLiteral("-shm")};

// std::rename sets errno on failure, and replaceWithBackup turns that into the error text.
bool renameFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
}  // namespace

CopyResult replaceWithBackup(const QString& dataPath, const QString& backup, const QDateTime& now) {
    CopyResult result;
    QFile source(backup);
    if (!source.open(QIODevice::ReadOnly)) {
        result.error = source.errorString();
        return result;
    }
    // The whole backup is read into memory before anything is moved, so an unreadable backup
    // leaves the data file as it was.
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        result.error = source.errorString();
        return result;
    }
    const QString aside = damagedFileName(dataPath, now);
    QStringList moved;  // suffixes set aside, to put back on failure
    // The empty suffix comes first, so the data file is moved before its -journal, -wal and -shm
    // files. Absent files are skipped and are not recorded in moved.
    for (const QString& suffix : QStringList{QString()} + kSideFiles) {
        if (!QFileInfo::exists(dataPath + suffix)) continue;
        if (!renameFile(dataPath + suffix, aside + suffix)) {
            result.error = QString::fromLocal8Bit(std::strerror(errno));
            // Only the files actually moved are renamed back.
            for (const QString& back : moved) renameFile(aside + back, dataPath + back);
            return result;
        }
        moved << suffix;
    }
    // On failure the moved files are renamed back; writeFileWhole has already set the error.
    if (!common::writeFileWhole(dataPath, bytes, &result.error)) {
        for (const QString& back : moved) renameFile(aside + back, dataPath + back);
        return result;
    }
    result.ok = true;
    // file names the aside copy only when the data file itself existed; when only side files were
    // moved it stays empty.
    if (moved.contains(QString())) result.file = aside;
    return result;
}

}  // namespace services
