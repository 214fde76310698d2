/*
 * Keeps one loudness measure per audio file, cached in memory and in the database's loudness
 * table. Entries are keyed by the cleaned absolute path and hold only while the file's size and
 * modification time still match. Requests from measure() queue jobs for two worker threads, which
 * either confirm a cached entry as unchanged or measure the file, then post the result back to
 * this object's thread. finished() takes answers strictly in request order, stores new measures
 * and emits measured. Each request holds the clock until its answer is taken, and the settings
 * persist in preferences and give the speech target and playback gain.
 */
#include "speaker/core/loudness.h"

#include "platform/clock/clock.h"
#include "platform/store/database.h"
#include "platform/store/statement.h"
#include "platform/trace/trace.h"
#include "speaker/core/services.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// Any free thread takes the next job, so answers can arrive out of request order.
constexpr int kWorkers = 2;

// path is the primary key, so INSERT OR REPLACE overwrites a path's old row. size and mtime hold
// the stamp that fileStamp takes.
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS loudness (path TEXT PRIMARY KEY, size INTEGER, mtime INTEGER, "
    "lufs REAL, peak REAL, seconds REAL)");

// The file as it is on disk now; nothing when it is not a readable regular file.
std::optional<std::pair<qint64, qint64>> fileStamp(const QString& path) {
    // Directories and missing paths give nothing. The stamp is the size in bytes and the
    // modification time in milliseconds since the epoch.
    const QFileInfo info(path);
    if (!info.isFile()) return std::nullopt;
    return std::make_pair(info.size(), info.lastModified().toMSecsSinceEpoch());
}

// SQL has no infinity: silence and unknown peaks are stored as NULL.
QVariant finiteOrNull(double v) {
    return std::isfinite(v) ? QVariant(v) : QVariant();
}

double orMinusInfinity(const QVariant& v) {
    // The reverse of finiteOrNull: a NULL column reads back as minus infinity, so silence survives
    // the round trip.
    return v.isValid() && !v.isNull() ? v.toDouble() : -std::numeric_limits<double>::infinity();
}

}  // namespace

LoudnessLibrary::LoudnessLibrary(Services& services, platform::Database* db, QObject* parent)
    : QObject(parent), services_(services), db_(db) {
    Preferences prefs = services_.preferences();
    // readRaw tells an absent key apart from a stored false; the file's existence decides only
    // when the key is missing.
    if (prefs.readRaw(pref::Loudness.section, pref::Loudness.key)) {
        settings_.on = prefs.readBool(pref::Loudness);
    } else {
        // A new installation (no setinfo.ini yet) has it on; an upgrade changes nothing by
        // itself. Written now, so the choice holds from here on.
        settings_.on = !QFileInfo::exists(prefs.path());
        prefs.writeBool(pref::Loudness, settings_.on);
    }
    // Out-of-range stored values are clamped rather than refused, so a hand-edited file still
    // gives a value within the bounds.
    settings_.target =
        std::clamp(prefs.readInt(pref::LoudnessTarget), LoudnessSettings::kLowestTarget,
                   LoudnessSettings::kHighestTarget);
    settings_.speechOffset =
        std::clamp(prefs.readInt(pref::SpeechOffset), LoudnessSettings::kLowestOffset,
                   LoudnessSettings::kHighestOffset);
    // The cache is filled before any worker starts. Workers never read entries_; each job carries
    // its own copy of the cached entry.
    loadTable();
    if (services_.setSpeechTarget) services_.setSpeechTarget(speechTarget());
    for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { work(); });
}

LoudnessLibrary::~LoudnessLibrary() {
    {
        // Pending jobs are dropped under the lock before the workers are woken to see stopping_. A
        // worker that is in the middle of a measurement finishes it before join returns.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    cv_.notify_all();
    for (auto& t : workers_) t.join();
    if (services_.setSpeechTarget) services_.setSpeechTarget(std::nullopt);
    // Requests never answered no longer hold the clock.
    for (std::size_t i = 0; i < order_.size(); ++i) services_.clock->release();
}

void LoudnessLibrary::setSettings(const LoudnessSettings& settings) {
    // Clamps and persists all three values, then pushes the new speech target.
    settings_ = settings;
    settings_.target = std::clamp(settings_.target, LoudnessSettings::kLowestTarget,
                                  LoudnessSettings::kHighestTarget);
    settings_.speechOffset = std::clamp(settings_.speechOffset, LoudnessSettings::kLowestOffset,
                                        LoudnessSettings::kHighestOffset);
    Preferences prefs = services_.preferences();
    prefs.writeBool(pref::Loudness, settings_.on);
    prefs.writeInt(pref::LoudnessTarget, settings_.target);
    prefs.writeInt(pref::SpeechOffset, settings_.speechOffset);
    if (services_.setSpeechTarget) services_.setSpeechTarget(speechTarget());
}

std::optional<double> LoudnessLibrary::speechTarget() const {
    if (!settings_.on) return std::nullopt;
    // For example, a target of -16 with an offset of -2 gives -18.0; the result is empty while the
    // feature is off.
    return double(settings_.target + settings_.speechOffset);
}

QString LoudnessLibrary::absolute(const QString& path) const {
    // Relative paths are taken from the program directory and cleaned, so "music/../a.mp3" and
    // "a.mp3" share one key.
    return QDir::cleanPath(QDir(services_.programDir).absoluteFilePath(path));
}

void LoudnessLibrary::loadTable() {
    // A missing or closed database leaves the cache empty. The table is created first, so a first
    // run reads nothing instead of failing.
    if (!db_ || !db_->isOpen() || !db_->exec(kCreateTable)) return;
    platform::Statement q(
        *db_, QStringLiteral("SELECT path, size, mtime, lufs, peak, seconds FROM loudness"));
    while (q.ok() && q.step() == platform::StepResult::Row) {
        Entry e;
        e.size = q.value(1).toLongLong();
        e.mtime = q.value(2).toLongLong();
        e.measure.lufs = orMinusInfinity(q.value(3));
        e.measure.truePeak = orMinusInfinity(q.value(4));
        e.measure.seconds = q.value(5).toDouble();
        entries_.insert(q.value(0).toString(), e);
    }
}

void LoudnessLibrary::store(const QString& path, const Entry& e) {
    // The memory cache is updated even when the database write does not happen, so the value holds
    // for this run.
    entries_.insert(path, e);
    // The table is made again when a restored database came without it.
    if (!db_ || !db_->isOpen() || !db_->exec(kCreateTable)) return;
    platform::Statement q(*db_,
                          QStringLiteral("INSERT OR REPLACE INTO loudness (path, size, mtime, "
                                         "lufs, peak, seconds) VALUES (?, ?, ?, ?, ?, ?)"));
    if (!q.ok()) return;
    q.bind(1, path);
    q.bind(2, e.size);
    q.bind(3, e.mtime);
    q.bind(4, finiteOrNull(e.measure.lufs));
    q.bind(5, finiteOrNull(e.measure.truePeak));
    q.bind(6, e.measure.seconds);
    q.step();
}

void LoudnessLibrary::measure(const QStringList& paths) {
    std::vector<Job> jobs;
    for (const QString& given : paths) {
        // Blank names are skipped. A path already in done_ is still waiting for its answer and is
        // not queued twice; its empty done_ slot and its place in order_ fix the answer order.
        if (given.trimmed().isEmpty()) continue;
        const QString path = absolute(given);
        if (done_.contains(path)) continue;  // asked already, not answered yet
        done_.insert(path, std::nullopt);
        order_.push_back(path);
        // Virtual time waits for the answer, so a rehearsal gives the same trace every time.
        services_.clock->hold();
        const auto it = entries_.constFind(path);
        jobs.push_back({path, it == entries_.constEnd() ? std::nullopt : std::optional(*it)});
    }
    if (jobs.empty()) return;
    {
        std::lock_guard lock(mutex_);
        for (auto& j : jobs) jobs_.push_back(std::move(j));
    }
    cv_.notify_all();
}

void LoudnessLibrary::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // The wait returns on stop or on work, and stop wins over any pending jobs.
            cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Result result;
        const auto stamp = fileStamp(job.path);
        // The result is Unchanged when the stamp matches the cached entry, and Measured when the
        // file exists and measures. A missing file or a failed measurement gives neither kind, so
        // finished() stores nothing for it but still releases the clock.
        if (stamp && job.cached && job.cached->size == stamp->first &&
            job.cached->mtime == stamp->second) {
            result.kind = Result::Unchanged;
        } else if (stamp) {
            QElapsedTimer timer;
            timer.start();
            if (auto m = platform::measureLoudness(job.path)) {
                result.kind = Result::Measured;
                result.entry = {stamp->first, stamp->second, *m};
            }
            // The time spent on this job, in seconds, for the trace.
            result.seconds = double(timer.nsecsElapsed()) / 1e9;
        }
        // Queued to this object's thread, so done_, order_, entries_ and the database are touched
        // only there.
        QMetaObject::invokeMethod(
            this, [this, path = job.path, result] { finished(path, result); },
            Qt::QueuedConnection);
    }
}

void LoudnessLibrary::finished(const QString& path, const Result& result) {
    auto it = done_.find(path);
    // A path missing from done_ is not an outstanding request and is ignored.
    if (it == done_.end()) return;
    *it = result;
    // Answers are taken in the order of the requests.
    while (!order_.empty()) {
        const QString next = order_.front();
        const auto answer = done_.value(next);
        if (!answer) break;
        order_.pop_front();
        done_.remove(next);
        if (answer->kind == Result::Measured) {
            store(next, answer->entry);
            const platform::LoudnessMeasure& m = answer->entry.measure;
            if (services_.trace)
                services_.trace->record(
                    QStringLiteral("loudness"),
                    {{QStringLiteral("file"), next},
                     {QStringLiteral("lufs"), traceNumber(m.lufs, 0.1)},
                     {QStringLiteral("peak"), traceNumber(m.truePeak, 0.1)},
                     {QStringLiteral("seconds"), traceNumber(answer->seconds, 0.001)}});
            emit measured(next);
        }
        services_.clock->release();
    }
}

std::optional<LoudnessLibrary::Entry> LoudnessLibrary::known(const QString& given) const {
    // A cached entry counts only while the file has the same size and modification time; a changed
    // or vanished file gives nothing.
    const QString path = absolute(given);
    const auto it = entries_.constFind(path);
    if (it == entries_.constEnd()) return std::nullopt;
    const auto stamp = fileStamp(path);
    if (!stamp || stamp->first != it->size || stamp->second != it->mtime) return std::nullopt;
    return *it;
}

LoudnessLibrary::Level LoudnessLibrary::levelFor(const QString& path) {
    Level level;
    const auto entry = known(path);
    // An unknown file queues a measurement and returns an empty level now. A call after measured()
    // finds the entry.
    if (!entry) {
        measure({path});  // for the next time
        return level;
    }
    // lufs stays empty for silence. A gain is given only while normalising is on.
    if (std::isfinite(entry->measure.lufs)) level.lufs = entry->measure.lufs;
    if (settings_.on) level.gainDb = platform::normalisingGainDb(entry->measure, settings_.target);
    return level;
}

QJsonValue LoudnessLibrary::traceNumber(std::optional<double> value, double step) {
    // Rounds to the nearest multiple of step, so -23.456 with 0.1 gives -23.5. Infinity and no
    // value both give JSON null.
    if (!value || !std::isfinite(*value)) return QJsonValue::Null;
    return std::round(*value / step) * step;
}

QJsonObject LoudnessLibrary::traceFields(const Level& level) {
    return {{QStringLiteral("lufs"), traceNumber(level.lufs, 0.1)},
            {QStringLiteral("gain"), traceNumber(level.gainDb, 0.01)}};
}

QString LoudnessLibrary::lufsText(const std::optional<double>& lufs) {
    // For example, -23.04 gives "−23.0 LUFS"; no value gives an empty text.
    if (!lufs) return {};
    // The true minus sign, as a printed level reads.
    return QString::number(*lufs, 'f', 1).replace(u'-', QChar(0x2212)) + QStringLiteral(" LUFS");
}

QString LoudnessLibrary::gainText(double gainDb) {
    // The sign comes from gainDb, but the zero test comes after rounding, so -0.04 prints "0.0 dB"
    // and 3.26 prints "+3.3 dB".
    const QString number = QString::number(std::abs(gainDb), 'f', 1);
    if (number == QLatin1String("0.0")) return QStringLiteral("0.0 dB");
    return (gainDb < 0 ? QString(QChar(0x2212)) : QStringLiteral("+")) + number +
           QStringLiteral(" dB");
}

QString LoudnessLibrary::describe(const QString& path) const {
    const auto entry = known(path);
    if (!entry) return {};
    const platform::LoudnessMeasure& m = entry->measure;
    // Checked in this order: too short, then silent or no finite level, then the level with its
    // gain (0 while off). An unknown or changed file gives an empty text.
    if (m.tooShort()) return QStringLiteral("太短");
    if (!std::isfinite(m.lufs) || m.silent()) return QStringLiteral("静音");
    const double gain = settings_.on ? platform::normalisingGainDb(m, settings_.target) : 0.0;
    return lufsText(m.lufs) + QStringLiteral("  ") + gainText(gain);
}

}  // namespace core

#include "moc_loudness.cpp"
