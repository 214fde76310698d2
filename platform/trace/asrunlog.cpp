#include "platform/trace/asrunlog.h"

#include "common/filepublish.h"
#include "common/safeopen.h"
#include "common/textfile.h"

#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cerrno>

namespace platform {

namespace {
const QString kSuffix = QStringLiteral(".jsonl");
}

AsRunLog::AsRunLog(QString folder) : folder_(QDir::cleanPath(std::move(folder))) {}

AsRunLog::~AsRunLog() = default;

QString logFileOf(const QString& folder, const QDate& day) {
    return QDir::cleanPath(folder) + QLatin1Char('/') + day.toString(QStringLiteral("yyyy-MM-dd")) +
           kSuffix;
}

QString AsRunLog::fileOf(const QDate& day) const {
    return logFileOf(folder_, day);
}

QDate logFileDate(const QString& fileName) {
    static const QRegularExpression re(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})\\.jsonl$"));
    const auto m = re.match(fileName);
    if (!m.hasMatch()) return {};
    return QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
}

bool AsRunLog::openFor(const QString& day, QString& why) {
    if (file_.isOpen() && day_ == day) return true;
    file_.close();
    day_.clear();
    path_ = folder_ + QLatin1Char('/') + day + kSuffix;
    if (!QDir().mkpath(folder_)) {
        why = QStringLiteral("cannot create the folder");
        return false;
    }
    // Only a regular file: a pipe put in its place would take the lines and keep nothing.
    common::OpenFailure failure = common::OpenFailure::None;
    common::UniqueFd fd = common::openRegularForAppend(path_, &failure);
    if (!fd) {
        why = failure == common::OpenFailure::NotRegular ? QStringLiteral("not a regular file")
                                                         : common::errorNumberText(errno);
        return false;
    }
    if (!file_.open(fd.release(), QIODevice::ReadWrite | QIODevice::Append,
                    QFileDevice::AutoCloseHandle))
        return false;
    // A line cut by a kill or a full disk ends here, so the next event starts a line of its own.
    if (file_.size() > 0) {
        char last = '\n';
        if (!file_.seek(file_.size() - 1) || !file_.getChar(&last)) return false;
        if (last != '\n' && (file_.write("\n", 1) != 1 || !file_.flush())) return false;
    }
    day_ = day;
    return true;
}

void AsRunLog::append(const QJsonObject& event) {
    QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact);
    line.append('\n');
    const QString stamp = event.value(QStringLiteral("t")).toString();
    const QString day = stamp.left(10);
    ProblemHandler handler;
    QString file, reason;
    {
        std::lock_guard lk(mutex_);
        QString why;
        bool ok = logFileDate(day + kSuffix).isValid() && openFor(day, why);
        // flush() hands the line to the system now: a kill after this loses nothing.
        ok = ok && file_.write(line) == line.size() && file_.flush();
        if (!ok) {
            ++lost_;
            reason = !why.isEmpty()   ? why
                     : file_.isOpen() ? file_.errorString()
                                      : QStringLiteral("cannot open");
            if (!logFileDate(day + kSuffix).isValid()) reason = QStringLiteral("no date");
            file = path_;
            file_.close();  // tried again with the next event
            day_.clear();
            if (failing_) return;
            failing_ = true;
        } else {
            if (!failing_) return;
            failing_ = false;
            file = path_;
        }
        handler = handler_;
    }
    // Outside the lock: the handler may take its time, and another thread may write meanwhile.
    if (handler) handler(file, reason);
}

void AsRunLog::setProblemHandler(ProblemHandler handler) {
    QString file;
    {
        std::lock_guard lk(mutex_);
        handler_ = handler;
        if (!failing_ || !handler) return;
        file = path_;
    }
    // A failure before anyone listened is told now.
    handler(file, QStringLiteral("cannot write"));
}

int AsRunLog::lost() const {
    std::lock_guard lk(mutex_);
    return lost_;
}

std::vector<QJsonObject> parseAsRunLines(const QByteArray& all, int* skipped) {
    std::vector<QJsonObject> events;
    int bad = 0;
    events.reserve(std::size_t(all.count('\n')) + 1);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0) end = all.size();
        const QByteArray line = all.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty()) continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            ++bad;
            continue;
        }
        events.push_back(doc.object());
    }
    if (skipped) *skipped = bad;
    return events;
}

std::vector<QJsonObject> readAsRunLog(const QString& file, int* skipped, QString* error) {
    // Only a regular file: a pipe in the folder is not waited on.
    const std::optional<QByteArray> bytes = common::fileKind(file) == common::FileKind::Missing
                                                ? std::nullopt
                                                : common::readRegularFile(file, error);
    if (!bytes) {
        if (skipped) *skipped = 0;
        return {};
    }
    return parseAsRunLines(*bytes, skipped);
}

int removeOldLogs(const QString& folder, const QDate& today, int days) {
    // Fewer than one day is no sensible age: everything is kept rather than yesterday lost.
    if (days < 1) return 0;
    const QDate first = today.addDays(-days);
    int removed = 0;
    QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QDate date = logFileDate(name);
        if (date.isValid() && date < first && dir.remove(name)) ++removed;
    }
    return removed;
}

}  // namespace platform
