#pragma once

#include "http_connection.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <optional>

namespace quorlin {

// Accepts connections up to a cap and hands their requests to one handler. At the cap, a
// connection waiting for a request makes room for the new one: the longest waiting of the address
// that holds the most. When every connection is being answered, the new one is closed at once.
// Either way the server says so.
class HttpServer : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int kMaxConnections = 256;

    HttpServer(HttpConnection::Handler handler, int maxConnections, QObject* parent = nullptr);

    // Every connection is then TLS with this certificate.
    void useTls(const QSslCertificate& certificate, const QSslKey& key);

signals:
    void refused(const QHostAddress& peer, const QString& what);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    bool makeRoom();

    HttpConnection::Handler m_handler;
    int m_maxConnections;
    std::optional<std::pair<QSslCertificate, QSslKey>> m_tls;
    QList<HttpConnection*> m_connections;
};

} // namespace quorlin
