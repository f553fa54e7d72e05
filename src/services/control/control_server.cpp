#include "control_server.h"

#include "core/log.h"
#include "core/runtime_paths.h"

#include <QLocalServer>
#include <QList>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <sys/socket.h>
#include <unistd.h>

namespace quorlin {

namespace {

constexpr int kConnectionsAtOnce = 8;
constexpr int kAnswerWithinMs = 5000; // a caller that sends nothing whole by then is let go

// Only the engine's own user may command it, whatever the socket file's mode.
bool sameUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    return getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == getuid();
}

} // namespace

// Reads requests on the control thread and hands each to the engine's thread.
class ControlListener : public QObject
{
public:
    ControlListener(QString path, ControlServer::Handler* handle, QObject* engineSide)
        : m_path(std::move(path)), m_handle(handle), m_engineSide(engineSide)
    {
    }

    void listen()
    {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(m_path); // the home lock is ours: a socket left there is stale
        if (!m_server->listen(m_path)) {
            qCWarning(logServices).noquote()
                << QStringLiteral("the control socket cannot listen: %1 (%2)")
                       .arg(m_server->errorString(), m_path);
            return;
        }
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection()) {
                accept(socket);
            }
        });
    }

private:
    void accept(QLocalSocket* socket)
    {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(socket->socketDescriptor())) {
            qCWarning(logServices, "A control connection of another user was refused");
            socket->abort();
            socket->deleteLater();
            return;
        }
        // The newest caller is served: callers that hold a connection without asking (or
        // hang) must not keep a fire panel's request out.
        if (m_open.size() >= kConnectionsAtOnce) {
            qCWarning(logServices, "Too many control connections at once: the oldest is dropped");
            m_open.takeFirst()->abort();
        }
        m_open.append(socket);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_open.removeOne(socket); });
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        deadline->start(kAnswerWithinMs);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { read(socket); });
    }

    void read(QLocalSocket* socket)
    {
        if (socket->property("asked").toBool()) {
            socket->readAll(); // one request a connection
            return;
        }
        QByteArray buffer = socket->property("buffer").toByteArray();
        buffer += socket->read(kControlLineLimit + 1 - buffer.size());
        const qsizetype end = buffer.indexOf('\n');
        if (end < 0 && buffer.size() <= kControlLineLimit) {
            socket->setProperty("buffer", buffer);
            return;
        }
        socket->setProperty("asked", true);
        const auto parsed = parseRequestLine(end < 0 ? buffer : buffer.left(end));
        if (const auto* why = std::get_if<QString>(&parsed)) {
            answer(socket, {false, *why});
            return;
        }
        // Carried out on the engine's thread; the answer comes back here.
        QPointer<QLocalSocket> caller(socket);
        QMetaObject::invokeMethod(
            m_engineSide,
            [this, caller, request = std::get<ControlRequest>(parsed)] {
                const ControlReply reply = (*m_handle)(request);
                QMetaObject::invokeMethod(this, [this, caller, reply] {
                    if (caller) {
                        answer(caller, reply);
                    }
                });
            },
            Qt::QueuedConnection);
    }

    void answer(QLocalSocket* socket, const ControlReply& reply)
    {
        socket->write(replyLine(reply));
        socket->disconnectFromServer();
    }

    QString m_path;
    ControlServer::Handler* m_handle;
    QObject* m_engineSide;
    QLocalServer* m_server = nullptr;
    QList<QLocalSocket*> m_open; // oldest first
};

ControlServer::ControlServer(const QString& programDir, Handler handle, QObject* parent)
    : QObject(parent), m_handle(std::move(handle))
{
    m_thread.setObjectName(QStringLiteral("control"));
    m_listener = new ControlListener(homeSocketPath(programDir, QStringLiteral("control")),
                                     &m_handle, this);
    m_listener->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(m_listener, &ControlListener::listen, Qt::QueuedConnection);
}

ControlServer::~ControlServer()
{
    m_thread.quit();
    m_thread.wait();
}

} // namespace quorlin
