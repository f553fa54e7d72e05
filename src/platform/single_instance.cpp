/*
 * Lets one copy of the program hold the lock and has a second start pass its request on to the
 * first. The constructor tries the lock once; the winner opens a local socket and turns a "show"
 * message into the showRequested signal, while the loser can call askRunningCopyToShow, which
 * connects, writes and waits for the hang-up. The listening side works through signals and so
 * needs a running event loop; the asking side blocks instead.
 */
#include "single_instance.h"

#include "core/log.h"
#include "core/runtime_paths.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace quorlin {
namespace {

// Limits each of the three waits in askRunningCopyToShow, which can therefore block for about 6
// seconds in all.
constexpr int kAnswerMs = 2000;
const QByteArray kShow = QByteArrayLiteral("show\n");

QString lockPath()
{
    return runtimePrefix() + QStringLiteral("7Kq2Xw9Rm4Tz8Bv3.lock");
}

} // namespace

SingleInstance::SingleInstance(const QString& programDir, QObject* parent)
    : QObject(parent), m_socketName(homeSocketPath(programDir, QStringLiteral("socket"))), m_lock(lockPath())
{
    m_lock.setStaleLockTime(0); // only a dead owner makes a lock stale
    m_acquired = m_lock.tryLock(0);
    if (m_acquired) {
        listen();
    } else if (m_lock.error() == QLockFile::LockFailedError) {
        qCInfo(logPlatform).noquote() << "another copy of the program holds" << m_lock.fileName();
    } else {
        qCWarning(logPlatform).noquote()
            << QStringLiteral("cannot take the lock %1: %2")
                   .arg(m_lock.fileName(), m_lock.error() == QLockFile::PermissionError
                                               ? QStringLiteral("permission denied")
                                               : QStringLiteral("unknown error"));
    }
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket file left there belongs to a copy that was killed.
    QLocalServer::removeServer(m_socketName);
    // A failure here costs only the show request: the lock is still held and acquired() stays
    // true.
    if (!m_server->listen(m_socketName)) {
        qCWarning(logPlatform).noquote()
            << QStringLiteral("a second start cannot reach this copy: %1 (%2)")
                   .arg(m_server->errorString(), m_socketName);
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kShow)) {
                    emit showRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::askRunningCopyToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(kAnswerMs)) {
        qCInfo(logPlatform).noquote()
            << QStringLiteral("the running copy did not answer: %1").arg(socket.errorString());
        return false;
    }
    socket.write(kShow);
    const bool sent = socket.waitForBytesWritten(kAnswerMs);
    // Wait for the running copy to hang up, so it has read the request before this copy exits.
    socket.waitForDisconnected(kAnswerMs);
    // True once the bytes were written, even if the hang-up did not come in time.
    return sent;
}

} // namespace quorlin
