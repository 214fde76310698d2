/*
 * Serves the remote control over HTTP or HTTPS. start picks a plain or TLS listener and binds it
 * to the QAbstractHttpServer base. Each parsed request then arrives in handleRequest, which copies
 * it into a Request, passes it to the RemoteHandler and writes out the Response it returns. Every
 * connection carries a byte counter stored as a socket property: a readyRead slot adds each
 * arriving chunk and aborts the socket once the total passes kRequestBytes. handleRequest resets
 * the counter after each answer, so a kept-alive connection is measured per request.
 */
#include "speaker/remote/remoteserver.h"

#include "speaker/remote/remotehandler.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#if QT_CONFIG(ssl)
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#endif

namespace remote {

namespace {

// What one request may send before its connection is cut: Qt's HTTP server keeps a whole
// request in memory before the handler sees it, so a body far beyond what the handler takes
// never gets that far. Counted from the last answer on the connection.
constexpr qint64 kRequestBytes = 1024 * 1024;
// Name of the dynamic property that holds each socket's running byte count. While it is unset,
// toLongLong reads it as 0.
constexpr char kReceived[] = "quillaReceived";

// Adds whatever is buffered when readyRead fires. For example, 600 KiB on one signal and 500 KiB
// on the next give totals of 614400 and then 1126400, and the second exceeds 1048576, so the
// socket is aborted.
void capConnection(QTcpSocket* socket) {
    // Connected before the server's own reader, so it sees each piece first.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        const qint64 received = socket->property(kReceived).toLongLong() + socket->bytesAvailable();
        socket->setProperty(kReceived, received);
        if (received > kRequestBytes) socket->abort();
    });
}

// A TCP server whose connections are capped as they come.
class CappedTcpServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    // Takes over the accept path so that plain connections get the cap before they enter the
    // pending queue; the base class would queue a socket without it.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        // A descriptor that cannot be adopted is dropped: its socket is deleted and nothing is
        // queued.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        capConnection(socket);
        addPendingConnection(socket);
    }
};

}  // namespace

RemoteServer::RemoteServer(RemoteHandler& handler, QObject* parent)
    : QAbstractHttpServer(parent), handler_(handler) {}

RemoteServer::~RemoteServer() = default;

// Any nonempty certificate or key path selects HTTPS, and both files must then load. On every
// failure path ok stays false, reason is set and no listener is bound.
RemoteServer::Listening RemoteServer::start(quint16 port, bool localOnly, const QString& certFile,
                                            const QString& keyFile) {
    Listening result;
    QTcpServer* tcp = nullptr;
    if (!certFile.isEmpty() || !keyFile.isEmpty()) {
#if QT_CONFIG(ssl)
        QFile cert(certFile), key(keyFile);
        const QSslCertificate certificate =
            cert.open(QIODevice::ReadOnly) ? QSslCertificate(&cert, QSsl::Pem) : QSslCertificate();
        QSslKey privateKey;
        if (key.open(QIODevice::ReadOnly)) {
            const QByteArray pem = key.readAll();
            privateKey = QSslKey(pem, QSsl::Rsa, QSsl::Pem);
            // The key is parsed as RSA first and as EC only if that yields a null key; any other
            // key type stays null and is refused below.
            if (privateKey.isNull()) privateKey = QSslKey(pem, QSsl::Ec, QSsl::Pem);
        }
        if (certificate.isNull() || privateKey.isNull()) {
            result.reason = QStringLiteral("无法读取证书 remote.crt 或私钥 remote.key");
            return result;
        }
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate);
        config.setPrivateKey(privateKey);
        auto* ssl = new QSslServer(this);
        ssl->setSslConfiguration(config);
        // TLS connections are created by QSslServer rather than CappedTcpServer, so the cap is
        // attached from the handshake signal instead.
        connect(ssl, &QSslServer::startedEncryptionHandshake, this,
                [](QSslSocket* socket) { capConnection(socket); });
        tcp = ssl;
        result.https = true;
#else
        result.reason = QStringLiteral("本机的 Qt 不支持 HTTPS");
        return result;
#endif
    } else {
        tcp = new CappedTcpServer(this);
    }
    // localOnly binds to the IPv4 loopback address only, otherwise to every interface. A port of 0
    // lets the system choose, and serverPort below reports the port it chose.
    if (!tcp->listen(localOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress::Any, port)) {
        result.reason =
            tcp->serverError() == QAbstractSocket::AddressInUseError
                ? QStringLiteral("端口 %1 已被占用").arg(port)
            : tcp->serverError() == QAbstractSocket::SocketAccessError
                ? QStringLiteral("没有权限使用端口 %1").arg(port)
                : QStringLiteral("无法在端口 %1 上监听：%2").arg(port).arg(tcp->errorString());
        // The listener was parented to this server; deleting it here keeps a failed start from
        // leaving an idle listener among its children.
        delete tcp;
        return result;
    }
    result.ok = true;
    result.port = tcp->serverPort();
    // From here the base server takes the listener's connections and feeds each complete request
    // to handleRequest.
    bind(tcp);
    return result;
}

// Returns true for every request, so each one is answered here with whatever the handler produced.
bool RemoteServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    Request r;
    QHostAddress peer = request.remoteAddress();
    if (peer.isNull() && socket) peer = socket->peerAddress();
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    r.address = mapped ? QHostAddress(v4).toString() : peer.toString();
    // Any method outside this list reaches the handler as "OTHER".
    switch (request.method()) {
        case QHttpServerRequest::Method::Get:
            r.method = "GET";
            break;
        case QHttpServerRequest::Method::Head:
            r.method = "HEAD";
            break;
        case QHttpServerRequest::Method::Post:
            r.method = "POST";
            break;
        case QHttpServerRequest::Method::Put:
            r.method = "PUT";
            break;
        case QHttpServerRequest::Method::Delete:
            r.method = "DELETE";
            break;
        case QHttpServerRequest::Method::Options:
            r.method = "OPTIONS";
            break;
        case QHttpServerRequest::Method::Patch:
            r.method = "PATCH";
            break;
        default:
            r.method = "OTHER";
            break;
    }
    const QUrl url = request.url();
    // The target is the percent-encoded path plus the query, for example "/notes?q=a%20b".
    r.target = url.path(QUrl::FullyEncoded).toUtf8();
    if (url.hasQuery()) r.target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    r.cookie = request.value("cookie");
    r.csrf = request.value("x-csrf-token");
    r.body = request.body();
    const Response answer = handler_.handle(r);
    // Reset only after the handler has run, so the next request on the same connection gets its
    // own megabyte.
    if (socket) socket->setProperty(kReceived, 0);  // the next request counts afresh
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
    for (const auto& [name, value] : answer.headers) responder.writeHeader(name, value);
    responder.writeHeader("Content-Type", answer.contentType);
    // Content-Length is the full body size even for HEAD, whose body is written empty, so a HEAD
    // answer reports the length a GET would send.
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    responder.writeBody(r.method == "HEAD" ? QByteArray() : answer.body);
    return true;
}

// Left empty because handleRequest claims every request.
void RemoteServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) {}

}  // namespace remote

#include "moc_remoteserver.cpp"
