/*
 * Exercises the remote control end to end: password hashing, a running program serving HTTP or
 * HTTPS, and the same handler driven by the rehearsal. The helpers speak raw HTTP. request builds
 * the bytes, and exchange sends them on a socket while the program's event loop runs, then parses
 * the answer into a Reply. freePort finds a port for the server. RemoteApp starts the program with
 * a [Remote] section in its settings, and login returns the session cookie and CSRF token that
 * later requests must carry. Results are judged by status codes, the window's state and the
 * trace's "remote" events.
 */
#include "sim/options.h"
#include "sim/rehearsal.h"
#include "speaker/app/mainwindow.h"
#include "speaker/bellschedule/bellscheduler.h"
#include "speaker/remote/remoteauth.h"
#include "speaker/remote/remotehandler.h"
#include "speaker/remote/remoteserver.h"
#include "tests/app/appfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Non-ASCII, so the password travels as UTF-8 inside JSON and is hashed as such; checks below look
// for its ASCII part in hashes and settings.
const QString kPassword = QStringLiteral("铃声secret");

// An answer over the wire: the status, the headers as sent, the body.
struct Reply {
    // Stays 0 when no complete header block arrived, as when the server cuts the connection.
    int status = 0;
    QByteArray head;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // Finds the first header line whose name matches in any case and returns its value trimmed, or
    // an empty array; a Set-Cookie value keeps its attributes.
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }
};

// Sends `raw` to 127.0.0.1:`port` and reads the answer, the program's event loop running
// meanwhile (the server is on it). At most 10 s.
Reply exchange(quint16 port, const QByteArray& raw, bool tls = false, int limitMs = 10000) {
    // A QSslSocket serves both modes: with tls false it is used as a plain TCP socket.
    QSslSocket socket;
    QByteArray received;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The reply is whole once the blank line after the headers has arrived and the body reaches
    // Content-Length bytes. For a header block ending at index 100 with Content-Length 20, 124
    // bytes are needed.
    auto complete = [&] {
        const int end = received.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const QByteArray head = received.left(end);
        // Stays 0 without a Content-Length header; 15 is the length of "content-length:".
        int length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toInt();
        return received.size() >= end + 4 + length;
    };
    // The request is written only once the connection, or for TLS the handshake, is done.
    QObject::connect(&socket, tls ? &QSslSocket::encrypted : &QTcpSocket::connected,
                     [&] { socket.write(raw); });
    // The server's certificate is self-signed in these tests, so every certificate error is
    // ignored.
    QObject::connect(&socket, &QSslSocket::sslErrors, [&] { socket.ignoreSslErrors(); });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        received += socket.readAll();
        if (complete()) loop.quit();
    });
    // A closed connection or a socket error also ends the wait; with no header block received, the
    // Reply keeps status 0.
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    if (tls)
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    else
        socket.connectToHost(QHostAddress::LocalHost, port);
    limit.start(limitMs);
    loop.exec();
    Reply r;
    const int end = received.indexOf("\r\n\r\n");
    if (end < 0) return r;
    r.head = received.left(end);
    r.body = received.mid(end + 4);
    // Characters 9 to 11 of the status line are the code.
    r.status = r.head.mid(9, 3).toInt();  // "HTTP/1.1 200 OK"
    return r;
}

QByteArray request(const QByteArray& method, const QByteArray& path, const QByteArray& cookie = {},
                   const QByteArray& csrf = {}, const QByteArray& body = {}) {
    QByteArray raw = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!cookie.isEmpty()) raw += "Cookie: " + cookie + "\r\n";
    if (!csrf.isEmpty()) raw += "X-CSRF-Token: " + csrf + "\r\n";
    // A POST always gets Content-Length, 0 when empty, so the server need not wait for a body; any
    // other method gets it only with a body.
    if (!body.isEmpty() || method == "POST")
        raw +=
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\n";
    return raw + "\r\n" + body;
}

// Listening on port 0 lets the system pick a free port; the probe closes as it goes out of scope,
// leaving that port for the server.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace

TEST(RemoteAuth, SaltedHashCheckedWhole) {
    const remote::PasswordHash a = remote::hashPassword(kPassword);
    const remote::PasswordHash b = remote::hashPassword(kPassword);
    // hashPassword draws a new salt each call, so the same password hashes differently twice, yet
    // both hashes verify.
    EXPECT_NE(a.salt, b.salt);
    EXPECT_NE(a.hash, b.hash);
    EXPECT_FALSE(a.hash.contains(QStringLiteral("secret")));
    EXPECT_TRUE(remote::checkPassword(kPassword, a));
    EXPECT_TRUE(remote::checkPassword(kPassword, b));
    for (const QString& wrong : {QString(), QStringLiteral("铃声secre"), kPassword + 'x'})
        EXPECT_FALSE(remote::checkPassword(wrong, a)) << wrong.toStdString();
    // An empty stored hash accepts no password.
    EXPECT_FALSE(remote::checkPassword(kPassword, remote::PasswordHash{}));
    EXPECT_TRUE(remote::constantTimeEqual("abc", "abc"));
    EXPECT_FALSE(remote::constantTimeEqual("abc", "abd"));
    // Strings of different lengths compare unequal.
    EXPECT_FALSE(remote::constantTimeEqual("abc", "abcd"));
}

class RemoteApp : public AppTest {
protected:
    // The program with the remote control on at `port`, 仅本机, with kPassword.
    void startWithRemote() {
        installDatabase();
        port = freePort();
        const remote::PasswordHash hash = remote::hashPassword(kPassword);
        // Written before start() so the program reads the section and listens as it starts.
        writeIni(QStringLiteral("[Remote]\nEnabled=1\nPort=%1\nLocalOnly=1\nSalt=%2\nHash=%3\n")
                     .arg(port)
                     .arg(hash.salt, hash.hash));
        start();
        ASSERT_NE(window().remoteServer(), nullptr);
    }
    app::Tf_speaker& window() { return *windows->f_speaker; }
    // Logs in; the cookie header and the CSRF token of the session.
    std::pair<QByteArray, QByteArray> login() {
        const Reply r = exchange(port, request("POST", "/api/login", {}, {},
                                               R"({"password":")" + kPassword.toUtf8() + "\"}"));
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        const QByteArray cookie = r.header("Set-Cookie");
        // Keeps only "name=value" from Set-Cookie, the part a client sends back in Cookie; the
        // token comes from the login answer's "csrf" field.
        return {cookie.left(cookie.indexOf(';')), r.json().value("csrf").toString().toLatin1()};
    }
    int count(const QString& ev) { return int(trace.events(ev).size()); }
    quint16 port = 0;
};

TEST_F(RemoteApp, SecurityRulesOverTheWire) {
    startWithRemote();
    const auto listen = trace.events(QStringLiteral("remote.listen"));
    ASSERT_EQ(listen.size(), 1u);
    EXPECT_EQ(listen[0].value("result").toString(), QStringLiteral("ok"));
    const auto [cookie, csrf] = login();
    // The cookie name, "=", and a 32-character value.
    ASSERT_EQ(cookie.size(), int(remote::RemoteHandler::kCookieName.size()) + 1 + 32);
    // Same shape as a real cookie but a value no session has.
    const QByteArray wrongCookie = remote::RemoteHandler::kCookieName + "=" + QByteArray(32, 'a');
    const QString memoBefore = window().Memo1->toPlainText();
    const bool bellsBefore = window().runplaymp3;

    struct Case {
        const char* what;
        QByteArray method, path, cookie, csrf, body;
        int status;
    };
    // 70 KiB of text; the request is answered 413, unlike "text too long", which fails the field
    // check with 400.
    const QByteArray big(70 * 1024, 'x');
    // The rows show the order of checks. Without a valid session the answer is 401, even with the
    // right token. A valid session without the right X-CSRF-Token header gets 403 on POST.
    const Case cases[] = {
        {"status without session", "GET", "/api/status", {}, {}, {}, 401},
        {"page without session", "GET", "/", {}, {}, {}, 303},
        {"log without session", "GET", "/api/log?date=2026-12-14", {}, {}, {}, 401},
        {"stop without session", "POST", "/api/stop", {}, csrf, "{}", 401},
        {"wrong cookie", "GET", "/api/status", wrongCookie, {}, {}, 401},
        {"wrong cookie, right csrf", "POST", "/api/bells", wrongCookie, csrf,
         R"({"running":false})", 401},
        {"no csrf header", "POST", "/api/bells", cookie, {}, R"({"running":false})", 403},
        {"wrong csrf header", "POST", "/api/bells", cookie, QByteArray(32, '0'),
         R"({"running":false})", 403},
        {"logout without csrf", "POST", "/api/logout", cookie, {}, {}, 403},
        {"oversize body", "POST", "/api/read", cookie, csrf, R"({"text":")" + big + "\"}", 413},
        {"bad json", "POST", "/api/bells", cookie, csrf, "{running:", 400},
        {"json not an object", "POST", "/api/bells", cookie, csrf, "[true]", 400},
        {"wrong type", "POST", "/api/bells", cookie, csrf, R"({"running":"no"})", 400},
        {"unknown field", "POST", "/api/bells", cookie, csrf, R"({"running":false,"x":1})", 400},
        {"row not a whole number", "POST", "/api/ring", cookie, csrf, R"({"row":1.5})", 400},
        {"text too long", "POST", "/api/read", cookie, csrf,
         R"({"text":")" + QByteArray(2001, 'a') + "\"}", 400},
        {"times out of range", "POST", "/api/read", cookie, csrf, R"({"text":"a","times":11})",
         400},
        {"today without fields", "POST", "/api/today", cookie, csrf, "{}", 400},
        {"bad log date", "GET", "/api/log?date=2026-13-40", cookie, {}, {}, 400},
        {"traversal", "GET", "/../setinfo.ini", cookie, {}, {}, 404},
        {"traversal encoded", "GET", "/%2e%2e/%2e%2e/etc/passwd", cookie, {}, {}, 404},
        {"traversal under api", "GET", "/api/../draft.dat", cookie, {}, {}, 404},
        {"file of the folder", "GET", "/draft.dat", cookie, {}, {}, 404},
        {"page resource path", "GET", "/:/remote/status.html", cookie, {}, {}, 404},
        {"wrong method", "GET", "/api/stop", cookie, {}, {}, 405},
        {"wrong method on a read", "DELETE", "/api/status", cookie, {}, {}, 405},
    };
    for (const Case& c : cases) {
        const Reply r = exchange(port, request(c.method, c.path, c.cookie, c.csrf, c.body));
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body.toStdString();
        // Every refusal carries a JSON "error" text; no case, the redirect included, sets a
        // cookie.
        if (c.status >= 400) {
            EXPECT_FALSE(r.json().value("error").toString().isEmpty()) << c.what;
        }
        EXPECT_TRUE(r.header("Set-Cookie").isEmpty()) << c.what;
    }
    // A body far beyond the bound never reaches the handler: the connection is cut.
    EXPECT_EQ(exchange(port, request("POST", "/api/read", cookie, csrf,
                                     R"({"text":")" + QByteArray(3 << 20, 'x') + "\"}"))
                  .status,
              0);
    // Nothing changed, nothing was read or played.
    EXPECT_EQ(window().Memo1->toPlainText(), memoBefore);
    EXPECT_EQ(window().runplaymp3, bellsBefore);
    EXPECT_EQ(count(QStringLiteral("channel.play")), 0);
    EXPECT_EQ(count(QStringLiteral("holiday")), 0);
    // Every refusal is in the trace (and so the as-run log) with the client's address.
    const auto remoteEvents = trace.events(QStringLiteral("remote"));
    int refused = 0;
    // Each traced request came from the loopback address.
    for (const auto& e : remoteEvents) {
        EXPECT_EQ(e.value("addr").toString(), QStringLiteral("127.0.0.1"));
        if (e.value("status").toInt() >= 400) ++refused;
    }
    // 25 of the 26 rows; the 3 MiB request, cut before the handler, adds no traced refusal.
    EXPECT_EQ(refused, int(std::size(cases)) - 1);  // the page's redirect is not a refusal

    // The session works, then ends at logout.
    EXPECT_EQ(exchange(port, request("GET", "/api/status", cookie)).status, 200);
    // Reads pass with the cookie alone, and the page now answers 200 instead of redirecting to the
    // login.
    EXPECT_EQ(exchange(port, request("GET", "/", cookie)).status, 200);
    const Reply out = exchange(port, request("POST", "/api/logout", cookie, csrf));
    EXPECT_EQ(out.status, 200);
    // Max-Age=0 tells the browser to drop the cookie; the server also forgets the session, as the
    // 401 after shows.
    EXPECT_TRUE(out.header("Set-Cookie").contains("Max-Age=0"));
    EXPECT_EQ(exchange(port, request("GET", "/api/status", cookie)).status, 401);
}

TEST_F(RemoteApp, LoginCookieAndLockOut) {
    startWithRemote();
    const Reply page = exchange(port, request("GET", "/login"));
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("远程控制密码"));
    EXPECT_FALSE(page.body.contains("http://"));  // nothing fetched from elsewhere
    EXPECT_FALSE(page.body.contains("https://"));

    const Reply ok = exchange(port, request("POST", "/api/login", {}, {},
                                            R"({"password":")" + kPassword.toUtf8() + "\"}"));
    ASSERT_EQ(ok.status, 200);
    const QByteArray cookie = ok.header("Set-Cookie");
    // Max-Age=43200 seconds is a twelve-hour session.
    for (const char* part : {"HttpOnly", "SameSite=Strict", "Path=/", "Max-Age=43200"})
        EXPECT_TRUE(cookie.contains(part)) << part << " in " << cookie.toStdString();
    EXPECT_EQ(ok.json().value("csrf").toString().size(), 32);

    // Five wrong passwords within a minute lock the address out, the right one too.
    const QByteArray wrong = request("POST", "/api/login", {}, {}, R"({"password":"nicht1"})");
    // Each wrong try is answered 401 until the count is reached.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(exchange(port, wrong).status, 401) << i;
    const QByteArray right =
        request("POST", "/api/login", {}, {}, R"({"password":")" + kPassword.toUtf8() + "\"}");
    const Reply locked = exchange(port, right);
    // The sixth try is refused with 429 even with the right password, and Retry-After tells when
    // to come back.
    EXPECT_EQ(locked.status, 429);
    EXPECT_FALSE(locked.header("Retry-After").isEmpty());
    QStringList results;
    for (const auto& e : trace.events(QStringLiteral("remote.login")))
        results << e.value("result").toString();
    // The first "ok" is the successful login made before the wrong tries.
    EXPECT_EQ(results, (QStringList{"ok", "wrong", "wrong", "wrong", "wrong", "wrong", "locked"}));
    // Five minutes later the address may try again.
    clock.advance(5 * 60 * 1000 + 1000);
    // clock.advance has moved the program's clock five minutes and one second on without waiting,
    // so the lock has run out.
    EXPECT_EQ(exchange(port, right).status, 200);
}

TEST_F(RemoteApp, CommandsAreTheWindowsOwn) {
    startWithRemote();
    const auto [cookie, csrf] = login();
    auto post = [&](const QByteArray& path, const QByteArray& body) {
        return exchange(port, request("POST", path, cookie, csrf, body));
    };
    // Pause and resume the bells: the bell page's state and picture.
    EXPECT_TRUE(window().runplaymp3);
    // The bells run after start; pausing clears runplaymp3.
    EXPECT_EQ(post("/api/bells", R"({"running":false})").status, 200);
    EXPECT_FALSE(window().runplaymp3);
    // The bell page's button text follows the paused state.
    EXPECT_EQ(window().bellScheduler()->ToolButton5->text(), QStringLiteral("铃声已暂停"));
    EXPECT_EQ(post("/api/bells", R"({"running":true})").status, 200);
    EXPECT_TRUE(window().runplaymp3);
    // Today's flags through the dates without broadcasts.
    EXPECT_EQ(post("/api/today", R"({"notext":true,"nomusic":false})").status, 200);
    EXPECT_TRUE(window().notextday);
    EXPECT_FALSE(window().nomusicday);
    // Setting the day's flags is traced once as a "holiday" event.
    EXPECT_EQ(trace.events(QStringLiteral("holiday")).size(), 1u);
    // One field alone is accepted; "{}" was refused with 400 in the security test.
    EXPECT_EQ(post("/api/today", R"({"notext":false})").status, 200);
    EXPECT_FALSE(window().notextday);
    // A row that is not there is refused, as the grid has none.
    const int rows = window().bellScheduler()->grid().entryRows();
    // rows + 1 is well formed but past the last row, so the answer is 409, not 400.
    const Reply none =
        post("/api/ring", QByteArray(R"({"row":)") + QByteArray::number(rows + 1) + "}");
    EXPECT_EQ(none.status, 409);
    // Without a speech engine the notice is refused as the window would refuse it.
    const Reply read = post("/api/read", R"({"text":"请各班班主任到会议室开会","times":2})");
    // A valid notice that the program cannot read out in this setup gets the same 409.
    EXPECT_EQ(read.status, 409);
    EXPECT_FALSE(read.json().value("error").toString().isEmpty());
    // The status answer carries what the page shows.
    const QJsonObject status = exchange(port, request("GET", "/api/status", cookie)).json();
    for (const char* key : {"clock", "date", "dayText", "playing", "next", "bells", "plans", "log",
                            "bellsRunning", "csrf"})
        EXPECT_TRUE(status.contains(QLatin1String(key))) << key;
    EXPECT_EQ(status.value("bells").toArray().size(), rows);
    // The upcoming list is capped at five entries.
    EXPECT_LE(status.value("next").toArray().size(), 5);
    // Every action is traced with the address and what it was.
    QStringList actions;
    for (const auto& e : trace.events(QStringLiteral("remote")))
        if (e.value("method").toString() == QLatin1String("POST"))
            actions << e.value("action").toString();
    // Only POSTs count, in order: the login, then each command above; the refused ring and read
    // are listed too.
    EXPECT_EQ(actions, (QStringList{"login", "bells", "bells", "today", "today", "ring", "read"}));
}

TEST_F(RemoteApp, SettingsGroupAndListenFailure) {
    installDatabase();
    start();
    app::Tf_speaker& w = window();
    EXPECT_EQ(w.remoteServer(), nullptr);  // off by default
    EXPECT_FALSE(w.chkRemote->isChecked());
    // Enabling without a password is refused with a message; a short one too.
    w.chkRemote->setChecked(true);
    // The box is checked but no password is given, so nothing starts.
    w.btnRemoteSave->click();
    EXPECT_EQ(w.remoteServer(), nullptr);
    // Five characters are refused as well.
    w.edtRemotePassword->setText(QStringLiteral("12345"));
    w.btnRemoteSave->click();
    EXPECT_EQ(w.remoteServer(), nullptr);
    const auto messages = trace.events(QStringLiteral("message"));
    ASSERT_GE(messages.size(), 2u);
    EXPECT_TRUE(
        messages[messages.size() - 2].value("text").toString().contains(QStringLiteral("密码")));
    // The second message names 6.
    EXPECT_TRUE(messages.back().value("text").toString().contains(QStringLiteral("6")));
    // Refused settings are not written to the file at all.
    EXPECT_FALSE(readIni().contains(QStringLiteral("[Remote]")));

    // A port in use: told in the status bar and the trace, the program goes on.
    QTcpServer occupier;
    // Holds a loopback port, so the server's listen on it fails.
    ASSERT_TRUE(occupier.listen(QHostAddress::LocalHost, 0));
    w.edtRemotePort->setText(QString::number(occupier.serverPort()));
    w.chkRemoteLocal->setChecked(true);
    w.edtRemotePassword->setText(kPassword);
    w.btnRemoteSave->click();
    EXPECT_EQ(w.remoteServer(), nullptr);
    auto listen = trace.events(QStringLiteral("remote.listen"));
    ASSERT_FALSE(listen.empty());
    EXPECT_EQ(listen.back().value("result").toString(), QStringLiteral("failed"));
    EXPECT_FALSE(listen.back().value("reason").toString().isEmpty());
    // statusText(3) is the status-bar panel where the failure is shown.
    EXPECT_TRUE(w.statusText(3).contains(QStringLiteral("远程控制")));
    // Saved as a salted hash, never in clear.
    const QString ini = readIni();
    EXPECT_TRUE(ini.contains(QStringLiteral("[Remote]")));
    EXPECT_TRUE(ini.contains(QStringLiteral("Hash=")));
    // The password's ASCII part never appears in the settings file.
    EXPECT_FALSE(ini.contains(QStringLiteral("secret")));

    // Another port: listening at once, with the password saved before (left empty now).
    port = freePort();
    w.edtRemotePort->setText(QString::number(port));
    w.btnRemoteSave->click();
    ASSERT_NE(w.remoteServer(), nullptr);
    EXPECT_EQ(trace.events(QStringLiteral("remote.listen")).back().value("result").toString(),
              QStringLiteral("ok"));
    const auto [cookie, csrf] = login();
    EXPECT_EQ(exchange(port, request("GET", "/api/status", cookie)).status, 200);
    // A new password ends every session; switching off stops the server.
    w.edtRemotePassword->setText(QStringLiteral("another-one"));
    w.btnRemoteSave->click();
    // The old cookie gets 401 once a new password is saved.
    EXPECT_EQ(exchange(port, request("GET", "/api/status", cookie)).status, 401);
    w.chkRemote->setChecked(false);
    w.btnRemoteSave->click();
    EXPECT_EQ(w.remoteServer(), nullptr);
    // Status 0: nothing answers on the port, so no header block arrives.
    EXPECT_EQ(exchange(port, request("GET", "/api/status")).status, 0);  // nobody listens
}

namespace {
// The staged program folder's database, bells and music, copied into `to`.
void copyProgramFolder(const QString& to) {
    // SPEAKER_PROGRAM_DIR is a path given at build time: the staged program folder.
    const QDir from(QStringLiteral(SPEAKER_PROGRAM_DIR));
    for (const QString& name : {QStringLiteral("bells"), QStringLiteral("mp3files")}) {
        QDir(to).mkpath(name);
        // A failing ASSERT here ends only this helper, not the calling test.
        for (const QString& file : QDir(from.filePath(name)).entryList(QDir::Files))
            ASSERT_TRUE(
                QFile::copy(from.filePath(name + '/' + file), to + '/' + name + '/' + file));
    }
    ASSERT_TRUE(
        QFile::copy(from.filePath(QStringLiteral("draft.dat")), to + QStringLiteral("/draft.dat")));
}
}  // namespace

TEST(RemoteRehearsal, RequestsThroughTheHandlerAtTheirMoments) {
    QString error;
    // Each --remote needs a time, then a method and path. "stop" is no method, and the second spec
    // has no time.
    EXPECT_FALSE(sim::parseOptions(
        {"--folder", "x", "--day", "2026-12-14", "--remote", "06:46:00 stop"}, &error));
    EXPECT_FALSE(sim::parseOptions(
        {"--folder", "x", "--day", "2026-12-14", "--remote", "POST /api/stop"}, &error));
    QTemporaryDir dir;
    copyProgramFolder(dir.path());
    // The morning music of the sample timetable (06:45 to 07:05, a bell entry) is stopped from
    // afar; then the status is read and two requests are refused.
    const auto options = sim::parseOptions(
        {"--folder", dir.path(), "--from", "2026-12-14 06:44:00", "--to", "2026-12-14 06:47:00",
         "--remote", "06:46:00 POST /api/stop", "--remote", "06:46:01 GET /api/status", "--remote",
         R"(06:46:02 POST /api/bells {"running":"no"})", "--remote",
         R"(2026-12-14 06:46:03 POST /api/ring {"row":99})"},
        &error);
    // Three requests give a time of day on the rehearsed day, the last a full date and time; JSON
    // bodies follow the path.
    ASSERT_TRUE(options) << error.toStdString();
    ASSERT_EQ(options->remotes.size(), 4u);
    EXPECT_EQ(options->remotes[2].body, QStringLiteral(R"({"running":"no"})"));
    std::vector<QJsonObject> events;
    // rehearse returns 0 for a completed run and hands every trace event to the callback in order.
    ASSERT_EQ(sim::rehearse(*options, [&](const QJsonObject& e) { events.push_back(e); }), 0);
    std::vector<QJsonObject> remoteEvents;
    int bellStart = -1, bellStop = -1, stopRequest = -1;
    for (size_t i = 0; i < events.size(); ++i) {
        const QString ev = events[i].value("ev").toString();
        // A rehearsal must not open a port.
        if (ev == QLatin1String("remote.listen"))
            ADD_FAILURE() << "a rehearsal on the virtual clock listens to nothing";
        if (ev == QLatin1String("bell.start") && bellStart < 0) bellStart = int(i);
        if (ev == QLatin1String("bell.stop") && bellStop < 0) bellStop = int(i);
        if (ev == QLatin1String("remote")) {
            // The first "remote" event is the stop request's answer.
            if (remoteEvents.empty()) stopRequest = int(i);
            remoteEvents.push_back(events[i]);
        }
    }
    ASSERT_GE(bellStart, 0);
    ASSERT_GE(bellStop, 0);
    EXPECT_LT(bellStart, bellStop);
    EXPECT_EQ(events[size_t(bellStop)].value("reason").toString(), QStringLiteral("stopped"));
    EXPECT_LT(bellStop, stopRequest);  // its consequence, then the request's answer
    // The bell stops in the very second the stop request is due.
    EXPECT_TRUE(events[size_t(bellStop)].value("t").toString().startsWith("2026-12-14 06:46:00"));
    ASSERT_EQ(remoteEvents.size(), 4u);
    // The GET has no action, so its action is the empty string. A string for "running" gets 400,
    // and row 99 gets 409, as over the wire.
    const int statuses[] = {200, 200, 400, 409};
    const char* actions[] = {"stop", "", "bells", "ring"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(remoteEvents[i].value("status").toInt(), statuses[i]) << i;
        EXPECT_EQ(remoteEvents[i].value("action").toString(), QLatin1String(actions[i])) << i;
        // Requests in a rehearsal are traced with "rehearsal" as their address.
        EXPECT_EQ(remoteEvents[i].value("addr").toString(), QStringLiteral("rehearsal"));
    }
    EXPECT_TRUE(remoteEvents[0].value("answer").toObject().value("stopped").toBool());
    const QJsonObject status = remoteEvents[1].value("answer").toObject();
    EXPECT_EQ(status.value("playing").toObject().value("kind").toString(), QStringLiteral("none"));
    EXPECT_GT(status.value("bells").toArray().size(), 5);
    // The status taken one second after the stop shows that second and nothing playing.
    EXPECT_EQ(status.value("clock").toString(), QStringLiteral("06:46:01"));
    EXPECT_FALSE(remoteEvents[2].value("message").toString().isEmpty());
    // The page's log is today's as-run lines in Chinese, the remote stop among them.
    bool stopLine = false;
    // The log lines are the day's as-run entries; one of them must be the remote stop made from
    // the rehearsal.
    for (const QJsonValue& line : status.value("log").toArray())
        stopLine = stopLine || line.toObject().value("what").toString() ==
                                   QStringLiteral("远程控制 rehearsal：停止播放");
    EXPECT_TRUE(stopLine);
}

TEST_F(RemoteApp, HttpsWithTheFoldersCertificate) {
    // A self-signed pair in the program folder, as the README says to make it.
    QProcess openssl;
    // openssl writes a self-signed key and certificate, remote.key and remote.crt, into the
    // program folder before the program starts. startWithRemote then serves TLS on that port.
    openssl.setWorkingDirectory(dir.path());
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                   "/CN=quilla", "-keyout", "remote.key", "-out", "remote.crt"});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0);
    startWithRemote();
    const auto listen = trace.events(QStringLiteral("remote.listen"));
    ASSERT_EQ(listen.size(), 1u);
    EXPECT_EQ(listen[0].value("result").toString(), QStringLiteral("ok"));
    const Reply page = exchange(port, request("GET", "/login"), true);
    EXPECT_EQ(page.status, 200);
    const Reply ok = exchange(
        port,
        request("POST", "/api/login", {}, {}, R"({"password":")" + kPassword.toUtf8() + "\"}"),
        true);
    EXPECT_EQ(ok.status, 200);
    // Over HTTPS the cookie also carries the Secure attribute.
    EXPECT_TRUE(ok.header("Set-Cookie").contains("; Secure"));
    // A plain request to the TLS port gets no HTTP answer, so status 0.
    EXPECT_EQ(exchange(port, request("GET", "/login")).status, 0);  // no plain HTTP there
}

TEST_F(RemoteApp, HundredsOfMalformedRequestsCrashNothing) {
    startWithRemote();
    const auto [cookie, csrf] = login();
    QRandomGenerator random(28);  // the same requests every run
    // Returns one element chosen uniformly; "POST" appears twice among the methods, so it is drawn
    // two times in five.
    auto pick = [&](std::initializer_list<QByteArray> from) {
        return *(from.begin() + random.bounded(int(from.size())));
    };
    // Returns from 0 to `most` random bytes of any value.
    auto garbage = [&](int most) {
        QByteArray bytes(random.bounded(most + 1), Qt::Uninitialized);
        for (char& c : bytes) c = char(random.bounded(256));
        return bytes;
    };
    int answered = 0;
    for (int i = 0; i < 300; ++i) {
        // One path in nine carries a random date, and one a random percent-encoded path.
        const QByteArray path = pick({"/api/bells", "/api/ring", "/api/read", "/api/today",
                                      "/api/stop", "/api/login", "/api/log?date=" + garbage(12),
                                      "/" + garbage(40).toPercentEncoding(), "/api/status"});
        // JSON cut short, of the wrong shape, with odd values, or bytes of no kind.
        QByteArray body = pick({R"({"row":)", R"({"running":null})", R"({"text":1e400})",
                                R"({"times":-1,"text":"x"})", R"({"notext":[]})", "[]", "null",
                                R"({"password":{"a":1}})", R"({"row":99999999999})",
                                R"({"text":"\ud800"})", "{}{}"});
        // One body in three is replaced by random bytes.
        if (random.bounded(3) == 0) body = garbage(300);
        const QByteArray method = pick({"POST", "GET", "PUT", "OPTIONS", "POST"});
        // One request in ten is random bytes ending in a blank line. The rest carry the cookie,
        // and three in four also carry the CSRF token.
        const QByteArray raw =
            random.bounded(10) == 0
                ? garbage(200) + "\r\n\r\n"  // not HTTP at all
                : request(method, path, cookie, random.bounded(4) ? csrf : QByteArray(), body);
        // 500 ms per request keeps 300 requests quick; a connection the server drops gives status
        // 0 and is skipped.
        const Reply r = exchange(port, raw, false, 500);
        if (r.status == 0) continue;  // the server closed a connection it could not read
        ++answered;
        // No 3xx or 5xx: anything malformed must be a 4xx with an error text.
        EXPECT_TRUE(r.status == 200 || (r.status >= 400 && r.status < 500))
            << r.status << " for " << raw.left(80).toStdString();
        if (r.status >= 400) {
            EXPECT_FALSE(r.json().value("error").toString().isEmpty())
                << raw.left(80).toStdString();
        }
    }
    // More than 200 of 300 must get an HTTP answer, so most malformed requests are refused rather
    // than cut off.
    EXPECT_GT(answered, 200);
    // Still serving, the program still running its day.
    EXPECT_EQ(exchange(port, request("GET", "/api/status", cookie)).status, 200);
    // Nothing was played, although ring and read requests were among those sent.
    EXPECT_EQ(count(QStringLiteral("channel.play")), 0);
}
