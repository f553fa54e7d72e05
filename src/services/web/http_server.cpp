/*
 * Takes each incoming socket, frees a place for it when the cap is reached, starts TLS on it if a
 * certificate was set, and wraps it in an HttpConnection with the one handler. m_connections holds
 * the open ones; a connection leaves the list through its closed signal, whether it ended by
 * itself or makeRoom() dropped it.
 */
#include "http_server.h"

#include <QSslSocket>

namespace quorlin {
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
    // The address holding the most idle connections gives one up, its longest waiting: a flood
    // from a few addresses then churns among itself, and a browser with one connection keeps it.
    QHash<QHostAddress, int> idleByPeer;
    for (const HttpConnection* c : std::as_const(m_connections)) {
        if (c->waitingMs() >= 0) {
            ++idleByPeer[c->peer()];
        }
    }
    HttpConnection* victim = nullptr;
    for (HttpConnection* c : std::as_const(m_connections)) {
        if (c->waitingMs() < 0) {
            continue;
        }
        const int held = idleByPeer.value(c->peer());
        const int victimHeld = victim ? idleByPeer.value(victim->peer()) : 0;
        // With three idle connections from one address and one from another, the first address
        // loses one even if the other has waited longer.
        if (!victim || held > victimHeld ||
            (held == victimHeld && c->waitingMs() > victim->waitingMs())) {
            victim = c;
        }
    }
    if (!victim) {
        return false; // every connection is being answered
    }
    emit refused(victim->peer(), QStringLiteral("closed to make room"));
    // drop() emits closed before it returns, and the slot connected in incomingConnection() takes
    // the victim off the list, so the place is free at once.
    victim->drop();
    return true;
}

void HttpServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket* socket = m_tls ? new QSslSocket : new QTcpSocket;
    // The descriptor comes first: one that cannot be used costs no waiting connection its place,
    // and the peer's address is known for a refusal.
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
        // The signal comes from inside the connection's own drop(), so deletion has to wait for
        // the event loop.
        closed->deleteLater();
    });
}

} // namespace quorlin
