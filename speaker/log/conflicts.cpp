/*
 * Walks a day's events once, in order, and turns certain patterns into Conflict entries, each
 * stamped with the time of the event that shows it. Helpers take the clock part of an event's
 * timestamp and write the Chinese names of bell and plan rows. findConflicts keeps state across
 * events: the spans of plans that read, which plans are still open, the last plan and bell seen,
 * whether background music is on and for which plan, and which files were already reported. Events
 * of any other kind are passed over.
 */
#include "speaker/log/conflicts.h"

#include "speaker/log/asrunrows.h"

#include <QFileInfo>

#include <map>
#include <set>

namespace asrun {

namespace {

QString timeOf(const QJsonObject& e) {
    // Characters 11 to 18 of field t, which are hh:nn:ss when t starts with a ten-character date
    // and one separator; a shorter t gives a shorter or empty time.
    return fieldText(e, "t").mid(11, 8);
}

QString bellRow(const QJsonObject& e) {
    return QStringLiteral("铃声第 %1 行「%2」").arg(fieldText(e, "row"), fieldText(e, "name"));
}

QString planRow(const QString& id, const QString& title) {
    return QStringLiteral("计划 %1「%2」").arg(id, title);
}

QString fileProblem(const QString& reason) {
    if (reason == QLatin1String("missing")) return QStringLiteral("文件不存在");
    if (reason == QLatin1String("unplayable")) return QStringLiteral("文件不能播放");
    if (reason == QLatin1String("empty-folder")) return QStringLiteral("文件夹中没有可播放的文件");
    if (reason == QLatin1String("empty-list")) return QStringLiteral("播放列表为空");
    return {};
}

// These times are compared as strings, which orders them like clock times because each has the
// fixed form hh:nn:ss.
struct PlanSpan {
    QString id, title, from, to;  // "hh:nn:ss"; `to` empty while it reads
};

}  // namespace

QString typeName(Conflict::Type type) {
    switch (type) {
        case Conflict::Type::Unread:
            return QStringLiteral("未朗读");
        case Conflict::Type::Cut:
            return QStringLiteral("朗读被截断");
        case Conflict::Type::BellReplaced:
            return QStringLiteral("铃声被替换");
        case Conflict::Type::BadFile:
            return QStringLiteral("文件问题");
        case Conflict::Type::NoBroadcast:
            return QStringLiteral("不播音日期");
        case Conflict::Type::MusicTakenOver:
            return QStringLiteral("背景音乐被打断");
    }
    return {};
}

std::vector<Conflict> findConflicts(const std::vector<QJsonObject>& events) {
    std::vector<Conflict> out;
    std::vector<PlanSpan> spans;     // every plan that read, from its first reading to its end
    std::map<QString, size_t> open;  // plan id → its span while under way
    QString lastPlanId, lastPlanTitle;
    bool musicOn = false;
    QString musicPlan;
    const QJsonObject* lastBell = nullptr;  // the bell started last
    QString musicTitle;
    std::set<QString> badFiles;
    for (size_t i = 0; i < events.size(); ++i) {
        const QJsonObject& e = events[i];
        const QString ev = fieldText(e, "ev");
        const QString t = timeOf(e);
        auto add = [&](Conflict::Type type, const QString& text) {
            out.push_back({type, t, text});
        };
        if (ev == QLatin1String("plan.start")) {
            const QString id = fieldText(e, "id");
            lastPlanId = id;
            lastPlanTitle = fieldText(e, "title");
            // A plan started again while its span is open keeps its first span; only lastPlanId
            // and lastPlanTitle move on.
            if (!open.count(id)) {
                open[id] = spans.size();
                spans.push_back({id, lastPlanTitle, t, {}});
            }
        } else if (ev == QLatin1String("plan.complete")) {
            const QString id = fieldText(e, "id");
            if (auto it = open.find(id); it != open.end()) {
                // A completion with no open start for its id closes no span but can still report a
                // cut.
                spans[it->second].to = t;
                open.erase(it);
            }
            if (fieldText(e, "reason") == QLatin1String("window"))
                add(Conflict::Type::Cut, QStringLiteral("%1的朗读到时段结束仍未读完，被截断")
                                             .arg(planRow(id, fieldText(e, "title"))));
            // Music owned by this plan ends with it, so a later bell is not counted as taking the
            // music over.
            if (id == musicPlan) musicOn = false;
        } else if (ev == QLatin1String("plan.unread")) {
            const QString from = fieldText(e, "start"), to = fieldText(e, "end");
            QStringList holders;
            // A span overlaps the unread window when it began before the window's end and is still
            // open or ended after the window's start; for example, a span from 07:55:00 to
            // 08:02:00 overlaps a window from 08:00:00 to 08:10:00.
            for (const PlanSpan& s : spans)
                if (s.from < to && (s.to.isEmpty() || s.to > from))
                    holders << planRow(s.id, s.title);
            add(Conflict::Type::Unread,
                QStringLiteral("%1（%2–%3）没有朗读：%4占用了朗读")
                    .arg(planRow(fieldText(e, "id"), fieldText(e, "title")), from, to,
                         holders.isEmpty() ? QStringLiteral("另一计划")
                                           : holders.join(QStringLiteral("、"))));
        } else if (ev == QLatin1String("bell.stop")) {
            // The new bell is recorded before the one it replaced stops, at the same moment;
            // a replacement by music or by hand has no bell start there.
            if (fieldText(e, "reason") == QLatin1String("replaced") && lastBell &&
                timeOf(*lastBell) == t && fieldText(*lastBell, "row") != fieldText(e, "row")) {
                add(Conflict::Type::BellReplaced,
                    QStringLiteral("%1未播完即被%2替换").arg(bellRow(e), bellRow(*lastBell)));
            }
        } else if (ev == QLatin1String("bell.start")) {
            // This points into `events`, which is held by const reference and is not changed for
            // the whole call.
            lastBell = &e;
            if (musicOn) {
                add(Conflict::Type::MusicTakenOver,
                    QStringLiteral("%1的背景音乐被%2打断")
                        .arg(planRow(musicPlan, musicTitle), bellRow(e)));
                // Clearing the flag reports each run of music at most once, at the first bell that
                // follows it.
                musicOn = false;
            }
        } else if (ev == QLatin1String("bell.fail")) {
            const QString problem = fileProblem(fieldText(e, "reason"));
            // An unknown reason adds no conflict and does not record the file, so a later
            // channel.fail for that file is still reported.
            if (problem.isEmpty()) continue;
            badFiles.insert(fieldText(e, "file"));
            add(Conflict::Type::BadFile,
                QStringLiteral("%1：%2 %3").arg(bellRow(e), problem, fieldText(e, "file")));
        } else if (ev == QLatin1String("channel.fail")) {
            // A bell's own failure is told once, as the bell's.
            const QString file = fieldText(e, "file");
            // Each file is reported at most once a day, whether it first fails for a bell or a
            // channel.
            if (badFiles.count(file)) continue;
            badFiles.insert(file);
            add(Conflict::Type::BadFile,
                QStringLiteral("%1：%2").arg(file, fileProblem(fieldText(e, "reason"))));
        } else if (ev == QLatin1String("bgm.play")) {
            musicOn = true;
            // By default the music belongs to the plan started last; the loop below can give it to
            // a plan that starts at the same second.
            musicPlan = lastPlanId;
            musicTitle = lastPlanTitle;
            // A plan's music starts just before the plan's start is recorded.
            for (size_t j = i + 1; j < events.size() && timeOf(events[j]) == t; ++j) {
                if (fieldText(events[j], "ev") == QLatin1String("plan.start")) {
                    musicPlan = fieldText(events[j], "id");
                    musicTitle = fieldText(events[j], "title");
                    break;
                }
            }
        } else if (ev == QLatin1String("bgm.stop")) {
            musicOn = false;
        } else if (ev == QLatin1String("holiday")) {
            const bool text = e.value(QLatin1String("notext")).toBool();
            const bool music = e.value(QLatin1String("nomusic")).toBool();
            // A date that keeps both text and bells adds nothing.
            if (!text && !music) continue;
            add(Conflict::Type::NoBroadcast,
                QStringLiteral("不播音日期表中的 %1：%2")
                    .arg(fieldText(e, "date"), text && music ? QStringLiteral("文稿和铃声都不播")
                                               : text        ? QStringLiteral("文稿不播")
                                                             : QStringLiteral("铃声不播")));
        }
    }
    return out;
}

}  // namespace asrun
