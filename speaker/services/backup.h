#pragma once
// Backup and restore of the database draft.dat: consistent copies through the keyed
// connection (never a copy of the live file's bytes), and a restore that first checks the
// chosen file and keeps a safety copy of the data it replaces.

#include <QDate>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace services {

// The backup of `day`: "draft" + yyyymmdd + ".mbk".
QString backupFileName(const QDate& day);
// The safety copy a restore at `now` keeps of the replaced data.
QString safetyFileName(const QDateTime& now);

struct CopyResult {
    bool ok = false;
    QString file;   // the file written or read
    QString error;  // why it failed
};

// Writes a snapshot of `live` (keyed with `key`) to `folder`/`fileName`, creating the folder
// with its parents; an older file of that name is replaced only once the new copy is complete.
CopyResult backupDatabase(platform::Database& live, const QString& key, const QString& folder,
                          const QString& fileName);

// Why `file` cannot be restored (empty when it can): it must open with `key`, pass SQLite's
// quick check and hold every table of `tables`.
QString restoreRefusal(const QString& file, const QString& key, const QStringList& tables);

// Replaces the content of `live` with that of `file` (which must pass restoreRefusal) after
// writing a safety copy of `live` to `folder`/`safetyName`. `live` stays open throughout; on
// failure its data is unchanged.
CopyResult restoreDatabase(platform::Database& live, const QString& key, const QString& file,
                           const QString& folder, const QString& safetyName);

// The newest backup (by modification time) among the *.mbk files of `folder` that passes
// restoreRefusal; empty when none does.
QString newestGoodBackup(const QString& folder, const QString& key, const QStringList& tables);

// The name a damaged data file at `path` is set aside under at `now`:
// path + ".damaged-yyyyMMdd-HHmmss".
QString damagedFileName(const QString& path, const QDateTime& now);

// Sets the data file at `dataPath` (with its journal, which belongs to it) aside under
// damagedFileName and puts a copy of `backup` in its place. On failure nothing is changed.
// `file` of the result is the name the damaged file got (empty when there was none).
CopyResult replaceWithBackup(const QString& dataPath, const QString& backup, const QDateTime& now);

}  // namespace services
