/*
 * Turns each Request into a Response. handle bounds the target and body, and route picks a page or
 * call by path and method, then checks the session cookie and, for POSTs, the CSRF token and JSON
 * body, before handing off to login, logout or command. Sessions sit in a hash keyed by a random
 * token, each with its own CSRF token and creation tick; wrong passwords are counted per address
 * in a one-minute window and lead to a lock-out. Every answer gets the common headers, and POSTs,
 * errors and, when enabled, successful reads go to the trace.
 */
#include "speaker/remote/remotehandler.h"

#include "platform/clock/clock.h"
#include "platform/trace/trace.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrlQuery>

#include <cmath>
#include <optional>

// The pages live in this library's resources; naming them keeps the linker from dropping them.
static void initRemoteResource() {
    // Run from the constructor, so the ":/remote/" pages can be opened before the first request.
    Q_INIT_RESOURCE(remote);
}

namespace remote {

const QByteArray RemoteHandler::kCookieName = QByteArrayLiteral("quilla_session");

namespace {

// Headers every answer carries: nothing is cached, framed, sniffed or fetched from elsewhere.
void addCommonHeaders(Response& r) {
    r.headers.push_back({"Cache-Control", "no-store"});
    r.headers.push_back({"X-Content-Type-Options", "nosniff"});
    r.headers.push_back({"X-Frame-Options", "DENY"});
    r.headers.push_back({"Referrer-Policy", "no-referrer"});
    // Only inline scripts and styles run; requests, images and form posts may go only to the
    // page's own origin, with images also allowed as data: URLs.
    r.headers.push_back(
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
         "connect-src 'self'; img-src 'self' data:; form-action 'self'; "
         "frame-ancestors 'none'; base-uri 'none'"});
}

Response page(const char* resource) {
    QFile file(QString::fromLatin1(resource));
    Response r;
    // A missing resource becomes a JSON 500 error rather than an empty page.
    if (!file.open(QIODevice::ReadOnly)) return errorResponse(500, QStringLiteral("页面缺失"));
    r.contentType = "text/html; charset=utf-8";
    r.body = file.readAll();
    return r;
}

Response redirect(const QByteArray& to) {
    Response r;
    // 303 sends the browser on to `to` with a GET.
    r.status = 303;
    r.contentType = "text/plain; charset=utf-8";
    r.body = QStringLiteral("请登录").toUtf8();
    r.headers.push_back({"Location", to});
    return r;
}

// The value of cookie `name` in a Cookie header, or nothing.
QByteArray cookieValue(const QByteArray& header, const QByteArray& name) {
    for (const QByteArray& part : header.split(';')) {
        const QByteArray item = part.trimmed();
        const int eq = item.indexOf('=');
        // Pairs are trimmed and the first with exactly this name wins; a pair without '=' or with
        // an empty name is skipped. Example: "a=1; quilla_session=abc" gives "abc".
        if (eq > 0 && item.left(eq) == name) return item.mid(eq + 1);
    }
    return {};
}

enum class Type { Bool, Int, Text };
struct Field {
    const char* name;
    Type type;
    bool required;
};

// Every field known and of its type, the required ones there; else the Chinese reason.
std::optional<QString> checkFields(const QJsonObject& body, std::initializer_list<Field> fields) {
    // First pass: any key not listed is an error, so a misspelt field is refused rather than
    // ignored; the key is cut to 40 characters in the reason.
    for (auto it = body.begin(); it != body.end(); ++it) {
        bool known = false;
        for (const Field& f : fields) known = known || it.key() == QLatin1String(f.name);
        if (!known) return QStringLiteral("未知的字段：%1").arg(it.key().left(40));
    }
    // Second pass: an absent field fails only when required; a present one must have its type.
    for (const Field& f : fields) {
        const QJsonValue v = body.value(QLatin1String(f.name));
        if (v.isUndefined()) {
            if (f.required) return QStringLiteral("缺少字段：%1").arg(QLatin1String(f.name));
            continue;
        }
        // JSON numbers are doubles, so Int means finite, whole and smaller than 1e9 in size: 3
        // passes, while 3.5 and 1e12 fail.
        const bool ok = f.type == Type::Bool   ? v.isBool()
                        : f.type == Type::Text ? v.isString()
                                               : v.isDouble() && std::isfinite(v.toDouble()) &&
                                                     v.toDouble() == std::floor(v.toDouble()) &&
                                                     std::fabs(v.toDouble()) < 1e9;
        if (!ok)
            return QStringLiteral("字段 %1 应为%2")
                .arg(QLatin1String(f.name), f.type == Type::Bool ? QStringLiteral(" true 或 false")
                                            : f.type == Type::Text ? QStringLiteral("文字")
                                                                   : QStringLiteral("整数"));
    }
    return std::nullopt;
}

// The calls that reach `command` by POST; /api/today is also read with GET.
bool isCommand(const QByteArray& path) {
    return path == "/api/stop" || path == "/api/bells" || path == "/api/ring" ||
           path == "/api/read" || path == "/api/today";
}

}  // namespace

Response jsonResponse(int status, const QJsonObject& body) {
    Response r;
    r.status = status;
    r.contentType = "application/json; charset=utf-8";
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

Response errorResponse(int status, const QString& message) {
    // Every error is an object with one "error" string, which handle reads back for the trace.
    return jsonResponse(status, {{QStringLiteral("error"), message}});
}

RemoteHandler::RemoteHandler(platform::Clock& clock, platform::Trace& trace, Actions actions)
    : clock_(clock), trace_(trace), actions_(std::move(actions)) {
    initRemoteResource();
}

void RemoteHandler::setPassword(const PasswordHash& hash) {
    // Sessions end only when salt or digest really changes, so setting the same hash again keeps
    // everyone logged in.
    if (hash.salt != password_.salt || hash.hash != password_.hash) sessions_.clear();
    password_ = hash;
}

QByteArray RemoteHandler::newSession() {
    const qint64 now = clock_.tickMs();
    // Expired sessions go first; past the bound, the oldest.
    for (auto it = sessions_.begin(); it != sessions_.end();)
        it = now - it->createdMs >= kSessionMs ? sessions_.erase(it) : std::next(it);
    // Then, while 64 or more remain, the earliest created is found by a linear scan and dropped,
    // so after the insert there are at most kMaxSessions.
    while (sessions_.size() >= kMaxSessions) {
        auto oldest = sessions_.begin();
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
            if (it->createdMs < oldest->createdMs) oldest = it;
        sessions_.erase(oldest);
    }
    // The CSRF token below has the same form: 16 bytes as 32 hex characters, the length sessionOf
    // checks for.
    const QByteArray token = randomHex(16);  // 128 bits
    sessions_.insert(token, Session{randomHex(16), now});
    return token;
}

std::pair<QByteArray, QByteArray> RemoteHandler::openSession() {
    const QByteArray token = newSession();
    // Only the name=token pair, without the attributes login adds; the CSRF token is read back
    // from the session just made.
    return {kCookieName + '=' + token, sessions_.value(token).csrf};
}

QByteArray RemoteHandler::sessionOf(const Request& request) {
    const QByteArray token = cookieValue(request.cookie, kCookieName);
    // Tokens are always 32 hex characters, so any other length is refused before the lookup.
    if (token.size() != 32) return {};
    // The table is searched by the token's hash; the token itself is then compared in
    // constant time, so the answer's timing tells nothing of a near miss.
    auto it = sessions_.find(token);
    if (it == sessions_.end() || !constantTimeEqual(it.key(), token)) return {};
    // A session lasts kSessionMs from its creation, not from its last use; an expired one is
    // removed when it is met here.
    if (clock_.tickMs() - it->createdMs >= kSessionMs) {
        sessions_.erase(it);
        return {};
    }
    return token;
}

void RemoteHandler::forgetOldFailures(qint64 now) {
    for (auto it = failures_.begin(); it != failures_.end();) {
        // Drops wrong-password ticks a minute old or more, then whole entries left with no ticks
        // and no lock still in force, so only addresses with recent failures stay.
        while (!it->wrong.empty() && now - it->wrong.front() >= kWrongWindowMs)
            it->wrong.pop_front();
        const bool idle = it->wrong.empty() && (it->lockedUntil < 0 || now >= it->lockedUntil);
        it = idle ? failures_.erase(it) : std::next(it);
    }
}

Response RemoteHandler::handle(const Request& request) {
    QByteArray path = request.target;
    QByteArray query;
    // The query is split at the first '?': "/api/log?date=x" gives path "/api/log" and query
    // "date=x".
    if (const int q = path.indexOf('?'); q >= 0) {
        query = path.mid(q + 1);
        path.truncate(q);
    }
    Answer a;
    // Both limits are checked before any routing or parsing; the target limit counts the query
    // too.
    if (request.target.size() > kMaxTarget)
        a.response = errorResponse(414, QStringLiteral("请求的地址太长"));
    else if (request.body.size() > kMaxBody)
        a.response = errorResponse(413, QStringLiteral("请求内容超过 64 KB"));
    else
        a = route(request, path, query);
    // An error without its own reason takes the reason from its JSON body, so the trace names it.
    if (a.response.status >= 400 && a.message.isEmpty())
        a.message = QJsonDocument::fromJson(a.response.body).object().value("error").toString();
    addCommonHeaders(a.response);
    const bool isPost = request.method == "POST";
    // Successful GETs are traced only with traceReads_, so polling from the status page does not
    // fill the trace; POSTs and errors always are.
    if (traceReads_ || isPost || a.response.status >= 400) {
        QJsonObject fields{{QStringLiteral("addr"), request.address},
                           {QStringLiteral("method"), QString::fromLatin1(request.method.left(16))},
                           {QStringLiteral("path"), QString::fromUtf8(path.left(200))},
                           {QStringLiteral("status"), a.response.status},
                           {QStringLiteral("action"), a.action}};
        if (!a.message.isEmpty()) fields.insert(QStringLiteral("message"), a.message);
        // With reads traced, a JSON answer itself also goes into the trace.
        if (traceReads_ && a.response.contentType.startsWith("application/json"))
            fields.insert(QStringLiteral("answer"),
                          QJsonDocument::fromJson(a.response.body).object());
        trace_.record(QStringLiteral("remote"), fields);
    }
    return a.response;
}

RemoteHandler::Answer RemoteHandler::route(const Request& request, const QByteArray& path,
                                           const QByteArray& query) {
    Answer a;
    // HEAD is routed like GET; the answer still carries the body.
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    const bool known = path == "/" || path == "/login" || path == "/api/status" ||
                       path == "/api/today" || path == "/api/log" || path == "/api/login" ||
                       path == "/api/logout" || isCommand(path);
    if (!known) {
        a.response = errorResponse(404, QStringLiteral("没有这个页面"));
        return a;
    }
    // /api/today is read with GET and changed with POST; the other calls take one method.
    const bool takesGet = !path.startsWith("/api/") || path == "/api/status" ||
                          path == "/api/today" || path == "/api/log";
    const bool takesPost = path.startsWith("/api/") && path != "/api/status" && path != "/api/log";
    if (!((get && takesGet) || (post && takesPost))) {
        a.response = errorResponse(405, QStringLiteral("不支持这种请求方式"));
        a.response.headers.push_back({"Allow", takesGet && takesPost ? "GET, POST"
                                               : takesPost           ? "POST"
                                                                     : "GET"});
        return a;
    }
    // The login page and the login call come before the session check; every other path needs a
    // live session.
    if (path == "/login") {
        a.response = page(":/remote/login.html");
        return a;
    }
    if (path == "/api/login") {
        a.action = QStringLiteral("login");
        return login(request);
    }
    const QByteArray token = sessionOf(request);
    if (token.isEmpty()) {
        // A browser asking for the page is sent to the login page; API calls get a 401 instead.
        a.response =
            path == "/" ? redirect("/login") : errorResponse(401, QStringLiteral("请先登录"));
        return a;
    }
    if (path == "/") {
        a.response = page(":/remote/status.html");
        return a;
    }
    // GETs are reads and need no CSRF token; the token is handed out in the /api/status answer.
    if (!post) {
        if (path == "/api/log") {
            const QString date =
                QUrlQuery(QString::fromUtf8(query)).queryItemValue(QStringLiteral("date"));
            // No date means today from the clock; a string that does not parse as yyyy-MM-dd gives
            // an invalid date and a 400.
            const QDate day = date.isEmpty()
                                  ? clock_.now().date()
                                  : QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
            if (!day.isValid()) {
                a.response = errorResponse(400, QStringLiteral("日期应为 YYYY-MM-DD"));
                return a;
            }
            a.response = jsonResponse(
                200, {{QStringLiteral("date"), day.toString(QStringLiteral("yyyy-MM-dd"))},
                      {QStringLiteral("lines"), actions_.log ? actions_.log(day) : QJsonArray()}});
            return a;
        }
        // An unset action gives an empty object (or an empty list for the log) rather than an
        // error.
        QJsonObject body = path == "/api/status"
                               ? (actions_.status ? actions_.status() : QJsonObject())
                               : (actions_.today ? actions_.today() : QJsonObject());
        if (path == "/api/status")
            body.insert(QStringLiteral("csrf"), QString::fromLatin1(sessions_.value(token).csrf));
        a.response = jsonResponse(200, body);
        return a;
    }
    // Every POST but the login carries the session's CSRF token.
    const QByteArray expected = sessions_.value(token).csrf;
    // The header must equal this session's own CSRF token; an empty header is refused before
    // comparing.
    if (request.csrf.isEmpty() || !constantTimeEqual(request.csrf, expected)) {
        // The action is the path after "/api/", so the trace names what was refused.
        a.action = QString::fromLatin1(path.mid(5));
        a.response =
            errorResponse(403, QStringLiteral("缺少或错误的 X-CSRF-Token，请重新打开页面"));
        return a;
    }
    QJsonObject body;
    // An empty or blank body counts as an empty object; any other body must parse as a JSON
    // object.
    if (!request.body.trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            a.action = QString::fromLatin1(path.mid(5));
            a.response = errorResponse(400, QStringLiteral("请求内容不是有效的 JSON 对象"));
            return a;
        }
        body = doc.object();
    }
    // Logout too needs the CSRF token, since it comes after that check.
    if (path == "/api/logout") {
        a = logout(token);
        return a;
    }
    return command(path, body);
}

RemoteHandler::Answer RemoteHandler::login(const Request& request) {
    Answer a;
    a.action = QStringLiteral("login");
    const qint64 now = clock_.tickMs();
    // Pruning on every login attempt keeps the failures table limited to addresses with recent
    // activity.
    forgetOldFailures(now);
    auto told = [&](const char* result) {
        trace_.record(QStringLiteral("remote.login"), {{QStringLiteral("addr"), request.address},
                                                       {QStringLiteral("result"), result}});
    };
    auto found = failures_.find(request.address);
    // While locked, the password is not checked at all; the wait is rounded up to whole seconds,
    // so 1500 ms left gives 2.
    if (found != failures_.end() && found->lockedUntil > now) {
        told("locked");
        const qint64 seconds = (found->lockedUntil - now + 999) / 1000;
        a.response =
            errorResponse(429, QStringLiteral("密码错误次数太多，请 %1 秒后再试").arg(seconds));
        a.response.headers.push_back({"Retry-After", QByteArray::number(seconds)});
        return a;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        a.response = errorResponse(400, QStringLiteral("请求内容不是有效的 JSON 对象"));
        return a;
    }
    const QJsonObject body = doc.object();
    if (auto why = checkFields(body, {{"password", Type::Text, true}})) {
        a.response = errorResponse(400, *why);
        return a;
    }
    const QString password = body.value(QStringLiteral("password")).toString();
    // A password longer than kMaxText counts as wrong without being hashed.
    if (password.size() > kMaxText || !checkPassword(password, password_)) {
        Failures& f = failures_[request.address];
        f.wrong.push_back(now);
        // The fifth wrong password within a minute locks the address for five minutes and empties
        // the count; the lock lapses once lockedUntil passes.
        if (int(f.wrong.size()) >= kWrongLimit) {
            f.lockedUntil = now + kLockMs;
            f.wrong.clear();
        }
        told("wrong");
        a.response = errorResponse(401, QStringLiteral("密码错误"));
        return a;
    }
    told("ok");
    // A correct password leaves the address's failure entry as it is; forgetOldFailures removes it
    // only once its ticks are a minute old.
    const QByteArray token = newSession();
    a.response = jsonResponse(
        200, {{QStringLiteral("csrf"), QString::fromLatin1(sessions_.value(token).csrf)}});
    // Max-Age matches kSessionMs: 12 hours is 43200 seconds.
    QByteArray cookie =
        kCookieName + '=' + token +
        "; HttpOnly; SameSite=Strict; Path=/; Max-Age=" + QByteArray::number(kSessionMs / 1000);
    if (secure_) cookie += "; Secure";
    a.response.headers.push_back({"Set-Cookie", cookie});
    return a;
}

RemoteHandler::Answer RemoteHandler::logout(const QByteArray& token) {
    Answer a;
    a.action = QStringLiteral("logout");
    // Removing a token already gone does nothing; the answer expires the cookie with Max-Age=0.
    sessions_.remove(token);
    a.response = jsonResponse(200, {{QStringLiteral("ok"), true}});
    a.response.headers.push_back(
        {"Set-Cookie", kCookieName + "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0"});
    return a;
}

RemoteHandler::Answer RemoteHandler::command(const QByteArray& path, const QJsonObject& body) {
    Answer a;
    a.action = QString::fromLatin1(path.mid(5));  // after "/api/"
    auto bad = [&](const QString& why) {
        a.response = errorResponse(400, why);
        return a;
    };
    // Stays empty when the path's action is not set, which becomes a 503 below.
    std::optional<Outcome> outcome;
    if (path == "/api/stop") {
        if (auto why = checkFields(body, {})) return bad(*why);
        if (actions_.stop) outcome = actions_.stop();
    } else if (path == "/api/bells") {
        if (auto why = checkFields(body, {{"running", Type::Bool, true}})) return bad(*why);
        if (actions_.bells)
            outcome = actions_.bells(body.value(QStringLiteral("running")).toBool());
    } else if (path == "/api/ring") {
        if (auto why = checkFields(body, {{"row", Type::Int, true}})) return bad(*why);
        if (actions_.ring) outcome = actions_.ring(body.value(QStringLiteral("row")).toInt());
    } else if (path == "/api/read") {
        if (auto why = checkFields(body, {{"text", Type::Text, true},
                                          {"voice", Type::Text, false},
                                          {"times", Type::Int, false}}))
            return bad(*why);
        const QString text = body.value(QStringLiteral("text")).toString();
        // times defaults to 1 when absent; checkFields has already made it a whole number.
        const int times = body.value(QStringLiteral("times")).toInt(1);
        if (text.trimmed().isEmpty()) return bad(QStringLiteral("通知的文字是空的"));
        if (text.size() > kMaxText)
            return bad(QStringLiteral("通知的文字不能超过 %1 个字").arg(kMaxText));
        if (times < 1 || times > kMaxTimes)
            return bad(QStringLiteral("朗读次数应为 1 到 %1").arg(kMaxTimes));
        const QString voice = body.value(QStringLiteral("voice")).toString();
        // A voice name over 200 characters is refused as unknown before reaching `read`.
        if (voice.size() > 200) return bad(QStringLiteral("没有这个语音"));
        if (actions_.read) outcome = actions_.read(text, voice, times);
    } else if (path == "/api/today") {
        if (auto why =
                checkFields(body, {{"notext", Type::Bool, false}, {"nomusic", Type::Bool, false}}))
            return bad(*why);
        // checkFields allows both flags to be absent, so at least one is required here.
        if (body.isEmpty()) return bad(QStringLiteral("缺少字段：notext 或 nomusic"));
        if (actions_.todayFlags) {
            // A flag not given keeps its current value from today(): {"notext": true} leaves
            // nomusic unchanged.
            const QJsonObject now = actions_.today ? actions_.today() : QJsonObject();
            outcome = actions_.todayFlags(
                body.value(QStringLiteral("notext")).toBool(now.value("notext").toBool()),
                body.value(QStringLiteral("nomusic")).toBool(now.value("nomusic").toBool()));
        }
    }
    if (!outcome) {
        a.response = errorResponse(503, QStringLiteral("这项功能现在不能使用"));
        return a;
    }
    // A refusal is a 409 carrying its reason, which is also kept for the trace.
    if (!outcome->refusal.isEmpty()) {
        a.message = outcome->refusal;
        a.response = errorResponse(409, outcome->refusal);
        return a;
    }
    QJsonObject data = outcome->data;
    // Success adds "ok": true to whatever data the action returned.
    data.insert(QStringLiteral("ok"), true);
    a.response = jsonResponse(200, data);
    return a;
}

}  // namespace remote
