/*
 * Turns speaker-sim's command line into Options in two passes. The first pass walks the arguments,
 * storing plain settings at once and setting aside the texts of timed options. The second pass
 * parses those texts only after the real-clock rules are applied, because a time without a date
 * falls on the rehearsal's first day, which is only known once --from, --day or --real has been
 * read. Any failure returns nullopt with a message for the usage output.
 */
#include "sim/options.h"

#include <QRegularExpression>

namespace sim {

namespace {
QDateTime parseStamp(const QString& text) {
    // Strict format: seconds are required and a missing or extra field fails.
    return QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
}  // namespace

std::optional<std::pair<QDateTime, QString>> parseTimed(const QString& text,
                                                        const QDate& firstDay) {
    // An optional date, then a time, then at least one blank and the rest: "08:15:00 b_play"
    // yields the first day at 08:15 and "b_play".
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:(\\d{4}-\\d{2}-\\d{2})\\s+)?(\\d{2}:\\d{2}:\\d{2})\\s+(.+)$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate day = m.captured(1).isEmpty()
                          ? firstDay
                          : QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(m.captured(2), QStringLiteral("HH:mm:ss"));
    // Out-of-range values such as hour 25 fail here.
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    return std::make_pair(QDateTime(day, time), m.captured(3).trimmed());
}

std::optional<Options> parseOptions(const QStringList& args, QString* error) {
    Options o;
    // --to alone does not count: a rehearsal on the virtual clock still needs a start.
    bool startGiven = false;  // --from or --day
    enum class Kind { Do, Set, Shot };
    std::vector<std::pair<Kind, QString>> ordered;  // (kind, text) in command-line order
    std::vector<std::pair<bool, QString>> steps;    // (suspend, text) in command-line order
    QStringList remotes;                            // --remote texts in command-line order
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Consumes the following argument, so the loop skips it.
        auto next = [&](QString* into) {
            if (i + 1 >= args.size()) return false;
            *into = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--folder")) {
            if (!next(&o.folder)) return fail(QStringLiteral("--folder needs a folder"));
        } else if (a == QLatin1String("--from") || a == QLatin1String("--to")) {
            if (!next(&v)) return fail(a + QStringLiteral(" needs \"YYYY-MM-DD hh:nn:ss\""));
            const QDateTime t = parseStamp(v);
            if (!t.isValid())
                return fail(a + QStringLiteral(": not \"YYYY-MM-DD hh:nn:ss\": ") + v);
            (a == QLatin1String("--from") ? o.from : o.to) = t;
            startGiven = startGiven || a == QLatin1String("--from");
        } else if (a == QLatin1String("--day")) {
            // The whole day, from its first moment to the first moment of the next.
            if (!next(&v)) return fail(QStringLiteral("--day needs YYYY-MM-DD"));
            const QDate day = QDate::fromString(v.trimmed(), QStringLiteral("yyyy-MM-dd"));
            if (!day.isValid()) return fail(QStringLiteral("--day: not YYYY-MM-DD: ") + v);
            o.from = QDateTime(day, QTime(0, 0));
            startGiven = true;
            // A later --from or --to still overrides either end.
            o.to = QDateTime(day.addDays(1), QTime(0, 0));
        } else if (a == QLatin1String("--real")) {
            o.real = true;
        } else if (a == QLatin1String("--sound")) {
            o.sound = true;
        } else if (a == QLatin1String("--desktop")) {
            o.desktop = true;
        } else if (a == QLatin1String("--log")) {
            o.log = true;
        } else if (a == QLatin1String("--seed")) {
            bool ok = false;
            // A missing value leaves ok false, giving the same message as a non-number.
            if (next(&v)) o.seed = v.toUInt(&ok);
            if (!ok) return fail(QStringLiteral("--seed needs a whole number"));
        } else if (a == QLatin1String("--answer")) {
            if (!next(&v) || (v != QLatin1String("yes") && v != QLatin1String("no")))
                return fail(QStringLiteral("--answer takes yes or no"));
            o.answerYes = v == QLatin1String("yes");
        } else if (a == QLatin1String("--password")) {
            if (!next(&o.password)) return fail(QStringLiteral("--password needs a text"));
        } else if (a == QLatin1String("--wav")) {
            if (!next(&o.wav)) return fail(QStringLiteral("--wav needs a file"));
        } else if (a == QLatin1String("--file")) {
            if (!next(&v)) return fail(QStringLiteral("--file needs a path"));
            o.files.push_back(v);
        } else if (a == QLatin1String("--jump") || a == QLatin1String("--suspend")) {
            if (!next(&v))
                return fail(a + QStringLiteral(" needs \"[YYYY-MM-DD ]hh:nn:ss SECONDS\""));
            steps.push_back({a == QLatin1String("--suspend"), v});
        } else if (a == QLatin1String("--remote")) {
            if (!next(&v))
                return fail(
                    QStringLiteral("--remote needs \"[YYYY-MM-DD ]hh:nn:ss METHOD PATH [JSON]\""));
            remotes.push_back(v);
        } else if (a == QLatin1String("--do") || a == QLatin1String("--set") ||
                   a == QLatin1String("--shot")) {
            if (!next(&v)) return fail(a + QStringLiteral(" needs \"[YYYY-MM-DD ]hh:nn:ss ...\""));
            ordered.push_back({a == QLatin1String("--do")    ? Kind::Do
                               : a == QLatin1String("--set") ? Kind::Set
                                                             : Kind::Shot,
                               v});
        } else {
            return fail(QStringLiteral("unknown option: ") + a);
        }
    }
    if (o.folder.isEmpty()) return fail(QStringLiteral("--folder is required"));
    // With --real, the start is now and --to must lie ahead.
    if (o.real) {
        // The real clock runs from now; its steps come from outside the program.
        if (startGiven)
            return fail(QStringLiteral("--real runs from now: --from and --day are not taken"));
        if (!steps.empty())
            return fail(
                QStringLiteral("--jump and --suspend are not taken with --real: the real "
                               "clock is stepped from outside"));
        if (!o.to.isValid()) return fail(QStringLiteral("--real needs --to"));
        // Taken at parse time; undated steps fall on today.
        o.from = QDateTime::currentDateTime();
        if (o.to < o.from) return fail(QStringLiteral("--to is already past"));
    }
    // Checked after the real-clock rules, so the order of arguments does not matter.
    if (o.sound && !o.real) return fail(QStringLiteral("--sound is taken with --real only"));
    if (o.desktop && !o.real) return fail(QStringLiteral("--desktop is taken with --real only"));
    if (!o.from.isValid() || !o.to.isValid())
        return fail(QStringLiteral("--from and --to (or --day) are required"));
    if (o.to < o.from) return fail(QStringLiteral("--to is before --from"));
    // Parsed only now, since an undated time needs from's day, and --day may follow --do.
    for (const auto& [kind, text] : ordered) {
        const auto timed = parseTimed(text, o.from.date());
        if (!timed) return fail(QStringLiteral("cannot read the time of: ") + text);
        Action act;
        act.at = timed->first;
        act.isSet = kind == Kind::Set;
        act.isShot = kind == Kind::Shot;
        if (kind != Kind::Do) {
            const int eq = timed->second.indexOf(QLatin1Char('='));
            // A --set may have an empty VALUE, but a --shot needs a file name after '='.
            if (eq <= 0 || (act.isShot && eq + 1 >= timed->second.size()))
                return fail((act.isSet ? QStringLiteral("--set needs NAME=VALUE: ")
                                       : QStringLiteral("--shot needs NAME=FILE: ")) +
                            text);
            // The name is trimmed and the value kept verbatim, so "x= a" sets " a".
            act.name = timed->second.left(eq).trimmed();
            act.value = timed->second.mid(eq + 1);
        } else {
            act.name = timed->second;
        }
        o.actions.push_back(act);
    }
    for (const QString& text : remotes) {
        const auto timed = parseTimed(text, o.from.date());
        static const QRegularExpression request(
            QStringLiteral("^([A-Z]+)\\s+(/\\S*)(?:\\s+(.*))?$"));
        const auto m = timed ? request.match(timed->second) : QRegularExpressionMatch();
        if (!m.hasMatch())
            return fail(
                QStringLiteral("cannot read \"[YYYY-MM-DD ]hh:nn:ss METHOD PATH [JSON]\" in: ") +
                text);
        o.remotes.push_back({timed->first, m.captured(1), m.captured(2), m.captured(3).trimmed()});
    }
    for (const auto& [suspend, text] : steps) {
        const auto timed = parseTimed(text, o.from.date());
        bool ok = false;
        // A jump takes any whole number; a suspend takes only a positive one.
        const qint64 seconds = timed ? timed->second.toLongLong(&ok) : 0;
        if (!timed || !ok || (suspend && seconds <= 0))
            return fail(QStringLiteral("cannot read \"[YYYY-MM-DD ]hh:nn:ss SECONDS\" in: ") +
                        text);
        o.steps.push_back({timed->first, seconds, suspend});
    }
    return o;
}

}  // namespace sim
