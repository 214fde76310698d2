/*
 * Turns the recorded event objects of an as-run log into rows for a viewer: time, kind, content
 * and result, worded in Chinese. describe walks the events once and matches each 'ev' name against
 * a fixed chain of cases. It uses helpers that translate recorded English codes into display text
 * and leave unknown codes as they are. It also counts totals into a Summary, whose text() gives
 * the line shown with the table. Events that match no case give no row but still count in the
 * total.
 */
#include "speaker/log/asrunrows.h"

#include <QFileInfo>

#include <cmath>
#include <initializer_list>

namespace asrun {

namespace {

QString fileName(const QString& path) {
    // An empty path stays empty instead of going through QFileInfo.
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

QString bellName(const QJsonObject& e) {
    // A bell with no row number, or row '0', shows only its name; row 3 named 'Break' shows '3.
    // Break'.
    const QString row = fieldText(e, "row");
    const QString name = fieldText(e, "name");
    return row.isEmpty() || row == QLatin1String("0") ? name
                                                      : QStringLiteral("%1. %2").arg(row, name);
}

QString reasonText(const QString& reason) {
    static const std::pair<const char*, const char*> kReasons[] = {
        {"window", "时段结束"},         {"loop-end", "循环结束"},
        {"replaced", "被其他播放替换"}, {"stopped", "被停止"},
        {"weather", "跳过（天气）"},    {"missing", "文件不存在"},
        {"unplayable", "文件不能播放"}, {"empty-folder", "文件夹为空"},
        {"empty-list", "列表为空"},     {"not-played", "不能播放"},
        {"invalid", "时间无效"},        {"readings", "全部读完"},
    };
    // A recorded reason code is mapped to its text; an unknown code is shown as recorded.
    for (const auto& [key, text] : kReasons)
        if (reason == QLatin1String(key)) return QString::fromUtf8(text);
    return reason;
}

// A recorded English word as the viewer says it; an unknown word stays as it is.
QString translated(const QString& word,
                   std::initializer_list<std::pair<const char*, const char*>> words) {
    for (const auto& [key, text] : words)
        if (word == QLatin1String(key)) return QString::fromUtf8(text);
    return word;
}

// The message helpers' captions and the buttons that answered them.
QString captionText(const QString& caption) {
    return translated(
        caption,
        {{"Confirm", "确认"}, {"Information", "提示"}, {"Warning", "警告"}, {"Error", "错误"}});
}
QString answerText(const QString& answer) {
    // 'none' maps to an empty string, so a message answered by no button shows an empty result.
    return translated(answer, {{"none", ""},
                               {"yes", "是"},
                               {"no", "否"},
                               {"ok", "确定"},
                               {"cancel", "取消"},
                               {"save", "保存"}});
}

QString recorderText(const QJsonObject& e, const QString& what) {
    // For 'save' the recorded status is translated; any other recorder action is translated
    // itself, and only 'play' is known.
    if (what == QLatin1String("save"))
        return translated(
            fieldText(e, "status"),
            {{"ok", "已保存"}, {"disk", "保存失败（磁盘）"}, {"encoder", "保存失败（编码）"}});
    return translated(what, {{"play", "播放录音"}});
}

}  // namespace

QString secondsText(const QString& seconds) {
    bool ok = false;
    const double value = seconds.toDouble(&ok);
    // Input that is not a number is shown unchanged with the unit. Numbers are rounded to tenths:
    // 12.04 gives '12 秒', 12.06 gives '12.1 秒', and 3 gives '3 秒'.
    if (!ok) return seconds + QStringLiteral(" 秒");
    // Tenths are enough for a person; whole seconds stay whole.
    const double tenths = std::round(value * 10) / 10;
    return QString::number(tenths, 'f', tenths == std::round(tenths) ? 0 : 1) +
           QStringLiteral(" 秒");
}

QString kindName(Kind kind) {
    switch (kind) {
        case Kind::Bell:
            return QStringLiteral("铃声");
        case Kind::Text:
            return QStringLiteral("文稿");
        case Kind::TimeAnnounce:
            return QStringLiteral("报时");
        case Kind::Music:
            return QStringLiteral("背景音乐");
        case Kind::Recording:
            return QStringLiteral("录音");
        case Kind::Shutdown:
            return QStringLiteral("关机");
        case Kind::Message:
            return QStringLiteral("消息");
        case Kind::Failure:
            return QStringLiteral("失败");
    }
    // Reached only for a value outside the enum, because the switch names every Kind.
    return {};
}

QStringList columnTitles() {
    return {QStringLiteral("时间"), QStringLiteral("类别"), QStringLiteral("内容"),
            QStringLiteral("结果")};
}

QString fieldText(const QJsonObject& e, const char* key) {
    // Goes through QVariant so numbers and booleans come out as text too; a missing key gives an
    // empty string.
    return e.value(QLatin1String(key)).toVariant().toString();
}

QString firstWords(const QString& text, int chars) {
    // Whitespace is collapsed first and the text cut afterwards: with chars 5, 'a  b   cdefg'
    // becomes 'a b cdefg' and then 'a b c…'.
    QString line = text.simplified();
    if (line.size() > chars) line = line.left(chars) + QStringLiteral("…");
    return line;
}

QString Summary::text() const {
    QString t = QStringLiteral("共 %1 条记录：铃声 %2 次，朗读 %3 次，报时 %4 次，失败 %5 次")
                    .arg(events)
                    .arg(bells)
                    .arg(readings)
                    .arg(announcements)
                    .arg(failures);
    // The skipped clause appears only when skipped is positive.
    if (skipped > 0) t += QStringLiteral("；%1 行无法读取，已跳过").arg(skipped);
    return t;
}

namespace {
// A remote request as a person names it: the command, or the page or call asked for.
QString remoteActionText(const QJsonObject& e) {
    static const std::pair<const char*, const char*> kActions[] = {
        {"stop", "停止播放"},  {"bells", "暂停/恢复铃声"}, {"ring", "立即打铃"},
        {"read", "朗读通知"},  {"today", "今日不播音"},    {"login", "登录"},
        {"logout", "退出登录"}};
    // A known command is named; any other request shows its method and path joined by a space.
    const QString action = fieldText(e, "action");
    for (const auto& [code, text] : kActions)
        if (action == QLatin1String(code)) return QString::fromUtf8(text);
    return fieldText(e, "method") + QLatin1Char(' ') + fieldText(e, "path");
}

QString remoteResultText(const QJsonObject& e) {
    // Any status below 400, including a missing one read as 0, counts as done. From 400 upward the
    // status is shown, followed by the message when there is one.
    const int status = e.value(QLatin1String("status")).toInt();
    if (status < 400) return QStringLiteral("完成");
    const QString why = fieldText(e, "message");
    return QStringLiteral("拒绝（%1）").arg(status) +
           (why.isEmpty() ? QString() : QStringLiteral("：") + why);
}
}  // namespace

std::vector<Row> describe(const std::vector<QJsonObject>& events, Summary* summary) {
    // Each event is visited once. Failures are counted inside add; bells, readings and
    // announcements are counted in their own branches. summary may be null.
    std::vector<Row> rows;
    rows.reserve(events.size());
    Summary sum;
    sum.events = int(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const QJsonObject& e = events[i];
        const QString ev = fieldText(e, "ev");
        Row row;
        // Takes the HH:MM:SS part of an ISO 8601 date-time; a shorter stamp gives a partial or
        // empty time.
        row.time = fieldText(e, "t").mid(11, 8);
        // add sets the shared row and pushes a copy, so later changes to row do not touch rows
        // already added.
        auto add = [&](Kind kind, const QString& what, const QString& result) {
            row.kind = kind;
            row.what = what;
            row.result = result;
            if (kind == Kind::Failure) ++sum.failures;
            rows.push_back(row);
        };
        if (ev == QLatin1String("bell.start")) {
            ++sum.bells;
            add(Kind::Bell,
                bellName(e) + QStringLiteral("（%1）").arg(fileName(fieldText(e, "file"))),
                QStringLiteral("开始"));
        } else if (ev == QLatin1String("bell.stop") || ev == QLatin1String("bell.skip")) {
            add(Kind::Bell, bellName(e), reasonText(fieldText(e, "reason")));
        } else if (ev == QLatin1String("bell.fail") || ev == QLatin1String("bell.invalid")) {
            const QString file = fileName(fieldText(e, "file"));
            add(Kind::Failure,
                bellName(e) + (file.isEmpty() ? QString() : QStringLiteral("（%1）").arg(file)),
                reasonText(ev == QLatin1String("bell.invalid") ? QStringLiteral("invalid")
                                                               : fieldText(e, "reason")));
        } else if (ev == QLatin1String("bell.shift")) {
            add(Kind::Bell, QStringLiteral("今日铃声时间调整"),
                e.value(QLatin1String("restore")).toBool()
                    ? QStringLiteral("恢复")
                    : QStringLiteral("%1 分钟").arg(fieldText(e, "minutes")));
        } else if (ev == QLatin1String("bell.tempedit")) {
            add(Kind::Bell, QStringLiteral("今日铃声临时修改"), QString());
        } else if (ev == QLatin1String("list.next")) {
            // The index is recorded from zero but shown from one, so index 0 reads as 第 1 首.
            add(Kind::Bell, QStringLiteral("列表播放：") + fileName(fieldText(e, "source")),
                QStringLiteral("第 %1 首").arg(e.value(QLatin1String("index")).toInt() + 1));
        } else if (ev == QLatin1String("plan.start")) {
            const QString title = fieldText(e, "title");
            add(Kind::Text,
                title.isEmpty() ? QStringLiteral("计划 %1").arg(fieldText(e, "id")) : title,
                QStringLiteral("第 %1 次朗读").arg(fieldText(e, "reading")));
        } else if (ev == QLatin1String("plan.complete")) {
            const QString title = fieldText(e, "title");
            const QString reason = fieldText(e, "reason");
            // A 'window' reason gets a longer text saying the reading was interrupted, instead of
            // the plain reasonText.
            add(Kind::Text,
                title.isEmpty() ? QStringLiteral("计划 %1").arg(fieldText(e, "id")) : title,
                reason == QLatin1String("window") ? QStringLiteral("时段结束，朗读被中断")
                                                  : reasonText(reason));
        } else if (ev == QLatin1String("plan.unread")) {
            add(Kind::Failure, fieldText(e, "title"), QStringLiteral("未朗读（另一计划占用朗读）"));
        } else if (ev == QLatin1String("reading.start")) {
            ++sum.readings;
            // The text is that of the first segment spoken after the start.
            QString words;
            // The look-ahead stops at the first speech.segment, at reading.end, or after 63
            // following events; a reading with no segment in reach gets empty content.
            for (size_t j = i + 1; j < events.size() && j < i + 64; ++j) {
                const QString next = fieldText(events[j], "ev");
                if (next == QLatin1String("speech.segment")) {
                    words = firstWords(fieldText(events[j], "text"));
                    break;
                }
                if (next == QLatin1String("reading.end")) break;
            }
            add(Kind::Text, words, QStringLiteral("开始朗读"));
        } else if (ev == QLatin1String("speech.say")) {
            // A direct speech.say is counted as a reading too.
            ++sum.readings;
            add(Kind::Text, firstWords(fieldText(e, "text")), QStringLiteral("朗读"));
        } else if (ev == QLatin1String("chime")) {
            add(Kind::TimeAnnounce, QStringLiteral("报时音"), QString());
        } else if (ev == QLatin1String("announce")) {
            ++sum.announcements;
            add(Kind::TimeAnnounce, firstWords(fieldText(e, "text")), QStringLiteral("报时"));
        } else if (ev == QLatin1String("bgm.play")) {
            add(Kind::Music, fileName(fieldText(e, "file")), QStringLiteral("开始"));
        } else if (ev == QLatin1String("bgm.stop")) {
            add(Kind::Music, QString(), QStringLiteral("停止"));
        } else if (ev == QLatin1String("record.start")) {
            add(Kind::Recording, fieldText(e, "input"), QStringLiteral("开始录音"));
        } else if (ev == QLatin1String("record.stop")) {
            add(Kind::Recording, secondsText(fieldText(e, "seconds")), QStringLiteral("停止录音"));
        } else if (ev.startsWith(QLatin1String("record."))) {
            // Handles any other record.* event, with the part after 'record.' as the recorder
            // action; 'record.save' gives 'save'.
            add(Kind::Recording, fileName(fieldText(e, "file")), recorderText(e, ev.mid(7)));
        } else if (ev == QLatin1String("shutdown") || ev == QLatin1String("shutdown.warn") ||
                   ev == QLatin1String("task.stop")) {
            // The result is the recorded time, followed by the reason only when the event has one.
            add(Kind::Shutdown,
                ev == QLatin1String("task.stop") ? QStringLiteral("计划任务：停止朗读")
                : ev == QLatin1String("shutdown.warn") ? QStringLiteral("关机提示")
                                                       : QStringLiteral("关机"),
                fieldText(e, "time") + (e.contains(QLatin1String("reason"))
                                            ? QStringLiteral(" ") + fieldText(e, "reason")
                                            : QString()));
        } else if (ev == QLatin1String("message")) {
            // Caption and text are cut together to 40 characters.
            add(Kind::Message,
                firstWords(captionText(fieldText(e, "caption")) + QStringLiteral("：") +
                               fieldText(e, "text"),
                           40),
                answerText(fieldText(e, "answer")));
        } else if (ev == QLatin1String("remote")) {
            add(Kind::Message,
                QStringLiteral("远程控制 %1：%2").arg(fieldText(e, "addr"), remoteActionText(e)),
                remoteResultText(e));
        } else if (ev == QLatin1String("remote.login")) {
            const QString result = fieldText(e, "result");
            add(Kind::Message, QStringLiteral("远程登录 ") + fieldText(e, "addr"),
                result == QLatin1String("ok")       ? QStringLiteral("成功")
                : result == QLatin1String("locked") ? QStringLiteral("已锁定，拒绝")
                                                    : QStringLiteral("密码错误，拒绝"));
        } else if (ev == QLatin1String("remote.listen")) {
            // Only the result 'failed' counts as a failure. A result that is neither 'ok' nor
            // 'failed' gives a message row that shows its reason.
            add(fieldText(e, "result") == QLatin1String("failed") ? Kind::Failure : Kind::Message,
                QStringLiteral("远程控制 端口 ") + fieldText(e, "port"),
                fieldText(e, "result") == QLatin1String("ok") ? QStringLiteral("已启动")
                                                              : fieldText(e, "reason"));
        } else if (ev == QLatin1String("start")) {
            add(Kind::Message, QStringLiteral("程序启动"), QString());
        } else if (ev == QLatin1String("exit")) {
            add(Kind::Message, QStringLiteral("程序退出"), QString());
        } else if (ev == QLatin1String("datechange")) {
            add(Kind::Message, QStringLiteral("日期变更：") + fieldText(e, "date"), QString());
        } else if (ev == QLatin1String("clock.jump")) {
            add(Kind::Message, QStringLiteral("系统时间调整"),
                secondsText(fieldText(e, "seconds")));
        } else if (ev == QLatin1String("clock.resume")) {
            add(Kind::Message, QStringLiteral("休眠后恢复"), secondsText(fieldText(e, "seconds")));
        } else if (ev.endsWith(QLatin1String(".fail")) || ev == QLatin1String("db.error") ||
                   ev == QLatin1String("prefs.problem") ||
                   (ev == QLatin1String("export") &&
                    fieldText(e, "result") != QLatin1String("ok"))) {
            // Catches any other *.fail event, database errors, preference problems and exports not
            // ending 'ok'; earlier cases come first, so bell.fail never gets here. The file name
            // is shown, or the event name when there is none, and the reason text and raw result
            // are joined without a separator.
            QString what = fileName(fieldText(e, "file"));
            if (what.isEmpty()) what = ev;
            add(Kind::Failure, what, reasonText(fieldText(e, "reason")) + fieldText(e, "result"));
        }
    }
    // Written only at the end, so the caller's Summary is unchanged until describe returns.
    if (summary) *summary = sum;
    return rows;
}

}  // namespace asrun
