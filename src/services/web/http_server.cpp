#include "http_server.h"

#include <QSslSocket>

namespace quorlin {
namespace {

constexpr qint64 kEvictableAfterMs = 1000;

} // namespace

HttpServer::HttpServer(HttpConnection::Handler handler, int maxConnections, QObject* parent)
    : QTcpServer(parent), m_handler(std::move(handler)), m_maxConnections(maxConnections)
{
}

void HttpServer::useTls(const QSslCertificate& certificate, const QSslKey& key)
{
    m_tls = {certificate, key};
}

bool HttpServer::makeRoom()
{
    if (m_connections.size() < m_maxConnections) {
        return true;
    }
    HttpConnection* oldest = nullptr;
    for (HttpConnection* c : std::as_const(m_connections)) {
        if (c->waitingMs() >= kEvictableAfterMs && (!oldest || c->waitingMs() > oldest->waitingMs())) {
            oldest = c;
        }
    }
    if (!oldest) {
        return false;
    }
    emit refused(oldest->peer(), QStringLiteral("closed to make room"));
    oldest->drop();
    return true;
}

void HttpServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket* socket = m_tls ? new QSslSocket : new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (!makeRoom()) {
        emit refused(socket->peerAddress(), QStringLiteral("too many connections"));
        socket->abort();
        delete socket;
        return;
    }
    if (m_tls) {
        auto* ssl = static_cast<QSslSocket*>(socket);
        ssl->setLocalCertificate(m_tls->first);
        ssl->setPrivateKey(m_tls->second);
        connect(ssl, &QSslSocket::sslErrors, ssl, [ssl] { ssl->abort(); });
        ssl->startServerEncryption();
    }
    auto* connection = new HttpConnection(socket, m_handler, this);
    m_connections.append(connection);
    connect(connection, &HttpConnection::refused, this, &HttpServer::refused);
    connect(connection, &HttpConnection::closed, this, [this](HttpConnection* closed) {
        m_connections.removeOne(closed);
        closed->deleteLater();
    });
}

} // namespace quorlin
