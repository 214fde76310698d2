#pragma once
// The SQL that adds a timetable entry or a text plan on every weekday, as the tests set up the
// days they rehearse.

#include <QString>

namespace testsupport {

// Text as an SQL literal: quotes doubled.
inline QString sqlText(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

struct EntryRow {
    QString name;
    QString file;   // relative to the program folder, or absolute
    QString start;  // "hh:mm:ss"
    QString end;
    bool loop = false;
    QString model = QStringLiteral("单曲播放");
    QString timetable = QStringLiteral("T");
    int volume = 80;
};

// Inserts `e` into sch_det, on every weekday, in every weather.
inline QString entrySql(const EntryRow& e) {
    return QStringLiteral(
               "insert into sch_det (name, filepath, playtime, endtime, Monday, "
               "Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday, dumpplay, "
               "playmodel, scheduling, weather, voice) values (%1, %2, '%3', '%4', "
               "-1,-1,-1,-1,-1,-1,-1, %5, %6, %7, '全天侯', %8);")
        .arg(sqlText(e.name), sqlText(e.file), e.start, e.end, e.loop ? "-1" : "0",
             sqlText(e.model), sqlText(e.timetable))
        .arg(e.volume);
}

struct PlanRow {
    int id = 1;
    QString start;  // "hh:mm:ss"
    QString end;
    bool music = false;
    bool musicEnded = false;
    int times = 1;
    int textId = 1;
};

// Inserts `p` into draft: a timed plan on every weekday reading text `textId` at the default
// voice, volume 95, music volume 8.
inline QString planSql(const PlanRow& p) {
    return QStringLiteral(
               "insert into draft (id, playtime, endtime, Monday, Tuesday, Wednesday, "
               "Thursday, Friday, Saturday, Sunday, txtplay, isstop, dumpplay, stoptime, "
               "txttimes, ttsvolume, musicvolume, rate, speaker, playmusic, musicended, "
               "textfileid) values (%1, '%2', '%3', -1,-1,-1,-1,-1,-1,-1, -1, -1, 0, 0, %4, 95, "
               "8, 0, '', %5, %6, %7);")
        .arg(p.id)
        .arg(p.start, p.end)
        .arg(p.times)
        .arg(p.music ? -1 : 0)
        .arg(p.musicEnded ? -1 : 0)
        .arg(p.textId);
}

}  // namespace testsupport
