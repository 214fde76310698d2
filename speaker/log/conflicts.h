#pragma once
// The clashes a rehearsed day shows, each naming the rows to fix: a plan left unread because
// another plan held the reading, a reading cut by the end of its window, a bell replaced by
// another bell before its end, a missing or unplayable file, a date without broadcasts, and
// background music that a bell takes over.

#include <QJsonObject>
#include <QString>

#include <vector>

namespace asrun {

struct Conflict {
    enum class Type { Unread, Cut, BellReplaced, BadFile, NoBroadcast, MusicTakenOver };
    Type type;
    QString time;  // "hh:nn:ss"
    QString text;  // what clashes, naming the plan and bell rows to fix
};

// 未朗读, 朗读被截断, 铃声被替换, 文件问题, 不播音日期, 背景音乐被打断.
QString typeName(Conflict::Type type);

// The conflicts of a day's events, in order of time.
std::vector<Conflict> findConflicts(const std::vector<QJsonObject>& events);

}  // namespace asrun
