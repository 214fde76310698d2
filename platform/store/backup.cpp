/*
 * Copies one open database into another with SQLite's online backup API, retrying while either
 * side is busy or locked and reporting the first error it finds.
 */
#include "platform/store/backup.h"

#include "platform/store/database.h"

#include <sqlcipher/sqlite3.h>

namespace platform {

bool copyDatabase(Database& source, Database& target, QString* error) {
    if (!source.isOpen() || !target.isOpen()) {
        if (error) *error = QStringLiteral("database not open");
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!backup) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(target.handle()));
        return false;
    }
    // All pages in one step: the snapshot cannot be restarted by a writer in between.
    int rc = sqlite3_backup_step(backup, -1);
    // At most 20 retries 100 ms apart, about two more seconds of waiting.
    for (int tries = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < 20; ++tries) {
        sqlite3_sleep(100);
        rc = sqlite3_backup_step(backup, -1);
    }
    // finish runs in every case to release the backup; the step's error is reported before the
    // finish error.
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finish != SQLITE_OK) {
        if (error) *error = QString::fromUtf8(sqlite3_errstr(rc != SQLITE_DONE ? rc : finish));
        return false;
    }
    return true;
}

}  // namespace platform
