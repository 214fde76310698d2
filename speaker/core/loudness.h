#pragma once
// Even loudness: every sound file the program plays is measured once (integrated loudness and
// true peak, on worker threads) and played with the gain that brings it to the target. The
// measurements are kept in the table `loudness` of the database (path, size, modification
// time, loudness, peak), so a file is measured again only when it changes. A file played
// before its measurement is done plays at unity gain; the next play uses the measurement.

#include "platform/audio/loudness.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {
class Database;
}

namespace core {

struct Services;

// The group 响度统一 of the settings page.
struct LoudnessSettings {
    bool on = true;
    int target = -18;      // LUFS
    int speechOffset = 2;  // LU above the target for the voice and the chime

    static constexpr int kLowestTarget = -30;
    static constexpr int kHighestTarget = -10;
    static constexpr int kLowestOffset = -6;
    static constexpr int kHighestOffset = 10;
};

class LoudnessLibrary : public QObject {
    Q_OBJECT
public:
    struct Entry {
        qint64 size = 0;
        qint64 mtime = 0;  // ms since the epoch
        platform::LoudnessMeasure measure;
    };
    // What a start on the channel applies and reports.
    struct Level {
        std::optional<double> lufs;  // none while the file is not measured (or silent)
        double gainDb = 0.0;         // 0 when off or not yet measured
    };

    // `db` keeps the measurements between runs (may be null: memory only). The settings come
    // from setinfo.ini; a file written before they existed keeps its old levels (off).
    LoudnessLibrary(Services& services, platform::Database* db, QObject* parent = nullptr);
    ~LoudnessLibrary() override;
    LoudnessLibrary(const LoudnessLibrary&) = delete;
    LoudnessLibrary& operator=(const LoudnessLibrary&) = delete;

    const LoudnessSettings& settings() const { return settings_; }
    // Applies to the next sound that starts, and is written to setinfo.ini.
    void setSettings(const LoudnessSettings& settings);
    // The level speech and the chime are brought to; none when off.
    std::optional<double> speechTarget() const;

    // Measures the files that are not measured yet or changed since (relative paths inside
    // the program folder). Nothing waits: the results arrive on this object's thread.
    void measure(const QStringList& paths);
    // The stored measurement of `path` when the file on disk is still the one measured.
    std::optional<Entry> known(const QString& path) const;
    // For a start of `path`: its level and gain; a file not measured (or changed) is measured
    // for the next time.
    Level levelFor(const QString& path);
    // A level as the trace gives it: rounded to `step`; null when unknown or infinite.
    static QJsonValue traceNumber(std::optional<double> value, double step);
    // The fields `lufs` and `gain` of a start event.
    static QJsonObject traceFields(const Level& level);
    // The text a grid shows: "−14.2 LUFS"; empty when not measured.
    static QString lufsText(const std::optional<double>& lufs);
    static QString gainText(double gainDb);
    // Loudness and gain of `path` for the grids: "−14.2 LUFS  +3.8 dB"; empty when unknown.
    QString describe(const QString& path) const;
    bool busy() const { return !order_.empty(); }

signals:
    void measured(const QString& path);

private:
    struct Job {
        QString path;
        std::optional<Entry> cached;
    };
    struct Result {
        enum Kind { Unchanged, Measured, Failed } kind = Failed;
        Entry entry;
        double seconds = 0;  // time the analysis took
    };

    void loadTable();
    void store(const QString& path, const Entry& e);
    void work();
    void finished(const QString& path, const Result& result);
    QString absolute(const QString& path) const;

    Services& services_;
    platform::Database* db_;
    LoudnessSettings settings_;
    QHash<QString, Entry> entries_;

    // The requests in order; results are taken in this order, so the trace does not depend on
    // which worker finishes first.
    std::deque<QString> order_;
    QHash<QString, std::optional<Result>> done_;

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace core
