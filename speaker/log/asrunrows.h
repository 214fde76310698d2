#pragma once
// The rows of the as-run table: what each recorded event means to a person, in Chinese.
// Plumbing events (scripted actions, file dialogs, volume fades, single segments) have no row.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace asrun {

enum class Kind { Bell, Text, TimeAnnounce, Music, Recording, Shutdown, Message, Failure };
inline constexpr int kKinds = 8;

// 铃声, 文稿, 报时, 背景音乐, 录音, 关机, 消息, 失败.
QString kindName(Kind kind);

struct Row {
    QString time;  // "hh:nn:ss"
    Kind kind = Kind::Message;
    QString what;    // the entry or plan name, the file or the first words of the text
    QString result;  // what became of it
};

// How many of each a day holds.
struct Summary {
    int events = 0;    // every event read
    int skipped = 0;   // lines that were not events
    int bells = 0;     // bells started
    int readings = 0;  // readings started (plans and by hand)
    int announcements = 0;
    int failures = 0;
    // "共 … 条记录：铃声 … 次，朗读 … 次，报时 … 次，失败 … 次".
    QString text() const;
};

// The rows of a day's events in order, and the summary.
std::vector<Row> describe(const std::vector<QJsonObject>& events, Summary* summary = nullptr);

// The first words of a text, on one line.
// Field `key` of event `e` as text (numbers written out, missing: empty).
QString fieldText(const QJsonObject& e, const char* key);

QString firstWords(const QString& text, int chars = 24);
// A number of seconds as a person reads it: "5.8 秒", "60 秒".
QString secondsText(const QString& seconds);

// The table's column titles.
QStringList columnTitles();

}  // namespace asrun
