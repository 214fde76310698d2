#pragma once
// The remote control's requests, whatever carried them: the network server and the rehearsal
// hand each request here and send back the answer. Sessions (a random token in a cookie, 12
// hours), the CSRF header of every POST but the login, the lock-out after wrong passwords,
// the checks of every body, the pages and the API; the actions themselves are the main
// window's own commands, reached through `Actions`.

#include "speaker/remote/remoteauth.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace platform {
class Clock;
class Trace;
}  // namespace platform

namespace remote {

struct Request {
    QString address;    // the client's address, as the as-run log names it
    QByteArray method;  // "GET", "POST", ...
    QByteArray target;  // path with its query, as sent
    QByteArray cookie;  // the Cookie header
    QByteArray csrf;    // the X-CSRF-Token header
    QByteArray body;
};

struct Response {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
};

// What a command did: refused with a Chinese reason (nothing changed), or done, with what
// the answer carries.
struct Outcome {
    QString refusal;
    QJsonObject data;
    static Outcome done(QJsonObject data = {}) { return {QString(), std::move(data)}; }
    static Outcome refused(const QString& why) { return {why, {}}; }
};

// The main window's side: the state it shows and the commands of its buttons.
struct Actions {
    std::function<QJsonObject()> status;          // the status page's whole state
    std::function<QJsonObject()> today;           // today's kind, bells and plans
    std::function<QJsonArray(const QDate&)> log;  // a day's as-run lines, in Chinese
    std::function<Outcome()> stop;                // 停止播放
    std::function<Outcome(bool running)> bells;   // 暂停铃声 / 恢复铃声
    std::function<Outcome(int row)> ring;         // 立即打铃: a row of today's bells
    std::function<Outcome(const QString& text, const QString& voice, int times)> read;
    std::function<Outcome(bool notext, bool nomusic)> todayFlags;  // 今日不播音
};

class RemoteHandler {
public:
    static constexpr qsizetype kMaxBody = 64 * 1024;
    static constexpr int kMaxText = 2000;
    static constexpr int kMaxTarget = 2048;
    static constexpr int kMaxTimes = 10;
    static constexpr int kWrongLimit = 5;
    static constexpr qint64 kWrongWindowMs = 60 * 1000;
    static constexpr qint64 kLockMs = 5 * 60 * 1000;
    static constexpr qint64 kSessionMs = 12LL * 3600 * 1000;
    static constexpr int kMaxSessions = 64;
    static const QByteArray kCookieName;

    RemoteHandler(platform::Clock& clock, platform::Trace& trace, Actions actions);

    // A new password (its hash): every session ends.
    void setPassword(const PasswordHash& hash);
    bool hasPassword() const { return password_.isSet(); }
    // The answers carry the cookie's Secure mark (served over HTTPS).
    void setSecure(bool secure) { secure_ = secure; }
    // Successful reads are traced too (the rehearsal); the network traces only actions and
    // refusals, as the status page asks every few seconds.
    void setTraceReads(bool traceReads) { traceReads_ = traceReads; }

    Response handle(const Request& request);

    // A session made without a password (the rehearsal's): the cookie header and CSRF token
    // its requests carry.
    std::pair<QByteArray, QByteArray> openSession();
    void dropSessions() { sessions_.clear(); }
    int sessionCount() const { return int(sessions_.size()); }

private:
    struct Session {
        QByteArray csrf;
        qint64 createdMs = 0;
    };
    struct Failures {
        std::deque<qint64> wrong;  // ticks of the wrong passwords in the last minute
        qint64 lockedUntil = -1;
    };
    struct Answer {
        Response response;
        QString action;   // the command asked for ("" for reads)
        QString message;  // the refusal's reason
    };

    Answer route(const Request& request, const QByteArray& path, const QByteArray& query);
    Answer login(const Request& request);
    Answer logout(const QByteArray& token);
    Answer command(const QByteArray& path, const QJsonObject& body);
    // The session's token from the cookie, when it names a live session.
    QByteArray sessionOf(const Request& request);
    QByteArray newSession();
    void forgetOldFailures(qint64 now);

    platform::Clock& clock_;
    platform::Trace& trace_;
    Actions actions_;
    PasswordHash password_;
    bool secure_ = false;
    bool traceReads_ = false;
    QHash<QByteArray, Session> sessions_;
    QHash<QString, Failures> failures_;
};

// The answers' JSON and pages, for the tests.
Response jsonResponse(int status, const QJsonObject& body);
Response errorResponse(int status, const QString& message);

}  // namespace remote
