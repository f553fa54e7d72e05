#include "single_instance.h"

#include "core/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace quorlin {
namespace {

constexpr int kAnswerMs = 2000;
const QByteArray kShow = QByteArrayLiteral("show\n");

// The runtime directory is the user's own; the temporary one is shared, so the user id goes
// into the names there.
QString runtimePrefix()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/Quorlin-%1-").arg(getuid())
                         : dir + QStringLiteral("/Quorlin-");
}

QString lockPath()
{
    return runtimePrefix() + QStringLiteral("7Kq2Xw9Rm4Tz8Bv3.lock");
}

QString socketPath(const QString& programDir)
{
    const QByteArray dir = QDir(programDir).canonicalPath().toUtf8();
    return runtimePrefix() +
           QString::fromLatin1(
               QCryptographicHash::hash(dir, QCryptographicHash::Sha256).toHex().left(16)) +
           QStringLiteral(".socket");
}

} // namespace

SingleInstance::SingleInstance(const QString& programDir, QObject* parent)
    : QObject(parent), m_socketName(socketPath(programDir)), m_lock(lockPath())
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
    if (!m_server->listen(m_socketName)) {
        qCWarning(logPlatform).noquote()
            << QStringLiteral("a second start cannot reach this copy: %1 (%2)")
                   .arg(m_server->errorString(), m_socketName);
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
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
    return sent;
}

} // namespace quorlin
