#pragma once
// The as-run log: every trace event appended to a file per day, `logs/YYYY-MM-DD.jsonl` of the
// program folder, as the same JSON Lines the rehearsal prints. Each event is handed to the
// system before the next is made, so a killed program loses nothing that happened. A log that
// cannot be written never stops the program: the owner hears of it once, and writing resumes
// with the next event that can be written.

#include <QDate>
#include <QFile>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

namespace platform {

class AsRunLog {
public:
    // `reason` is empty when writing works again after a failure.
    using ProblemHandler = std::function<void(const QString& file, const QString& reason)>;

    // `folder` is the logs folder (created when the first event is written).
    explicit AsRunLog(QString folder);
    ~AsRunLog();
    AsRunLog(const AsRunLog&) = delete;
    AsRunLog& operator=(const AsRunLog&) = delete;

    const QString& folder() const { return folder_; }
    // The file of `day`.
    QString fileOf(const QDate& day) const;

    // Appends one event to the file of the date of its "t". Safe from any thread.
    void append(const QJsonObject& event);

    // Called from the writing thread when writing starts failing and when it works again (and
    // at once when writing is failing already).
    void setProblemHandler(ProblemHandler handler);
    // Events that could not be written since the start.
    int lost() const;

private:
    // `why` says what failed when the file could not be opened.
    bool openFor(const QString& day, QString& why);

    const QString folder_;
    mutable std::mutex mutex_;
    QFile file_;    // opened from a descriptor: it has no name of its own
    QString path_;  // the file last opened or tried
    QString day_;   // the date of the open file, "yyyy-MM-dd"
    bool failing_ = false;
    int lost_ = 0;
    ProblemHandler handler_;
};

// The log file of `day` in the logs folder `folder`.
QString logFileOf(const QString& folder, const QDate& day);

// The events of a log file in order. A line that is not a JSON object (a hand-edited file, a
// line cut by a power loss) is skipped and counted in `skipped`. A missing file has none, and
// so has anything that is not a regular file (a pipe is never waited on): then `error` says why
// in Chinese ("不是普通文件").
std::vector<QJsonObject> readAsRunLog(const QString& file, int* skipped = nullptr,
                                      QString* error = nullptr);
// The same for JSON Lines already read (the rehearsal's output).
std::vector<QJsonObject> parseAsRunLines(const QByteArray& lines, int* skipped = nullptr);

// The date of a log file's name ("2026-12-14.jsonl"), null for any other name.
QDate logFileDate(const QString& fileName);

// Removes the logs of `folder` dated more than `days` days before `today`, so today's and
// yesterday's are always kept; `days` below 1 keeps every log. Other files are left alone.
// Returns how many were removed.
int removeOldLogs(const QString& folder, const QDate& today, int days);

}  // namespace platform
