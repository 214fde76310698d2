#pragma once
// The remote control's network side: Qt's HTTP server on the program's event loop, every
// request handed whole to the RemoteHandler. Only the loopback address with "仅本机"; HTTPS
// when a certificate and key are given.

#include <QAbstractHttpServer>
#include <QString>

#include <memory>

class QTcpServer;

namespace remote {

class RemoteHandler;

class RemoteServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit RemoteServer(RemoteHandler& handler, QObject* parent = nullptr);
    ~RemoteServer() override;

    struct Listening {
        bool ok = false;
        quint16 port = 0;  // the port listened on (the one asked for, or the system's for 0)
        QString reason;    // why not, in Chinese
        bool https = false;
    };
    // Listens on `port` (0: any free one), on 127.0.0.1 only when `localOnly`. With both
    // `certFile` and `keyFile` readable, HTTPS; a pair that cannot be read is a failure.
    Listening start(quint16 port, bool localOnly, const QString& certFile = {},
                    const QString& keyFile = {});

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    RemoteHandler& handler_;
};

}  // namespace remote
