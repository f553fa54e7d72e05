#include "live_relay.h"

#include "core/log.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

namespace quorlin {
namespace {

// A Sun audio header of unknown length: the player reads the rate from it and starts at once,
// where a WAV header makes it read 64 KB (most of a second) looking for a wrapped format first.
QByteArray auHeader(int rate)
{
    QByteArray header(24, '\0');
    char* at = header.data();
    qToBigEndian<quint32>(0x2e736e64, at);     // ".snd"
    qToBigEndian<quint32>(24, at + 4);         // where the samples begin
    qToBigEndian<quint32>(0xffffffff, at + 8); // length unknown
    qToBigEndian<quint32>(3, at + 12);         // 16-bit linear
    qToBigEndian<quint32>(quint32(rate), at + 16);
    qToBigEndian<quint32>(1, at + 20); // mono
    return header;
}

} // namespace

LiveRelay::LiveRelay(QObject* parent) : QObject(parent) {}

LiveRelay::~LiveRelay()
{
    for (QLocalSocket* listener : std::as_const(m_listeners)) {
        listener->disconnect(this);
        listener->abort();
    }
}

QString LiveRelay::open(int rate)
{
    m_rate = rate;
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorlin-live-XXXXXX"));
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(kMaxListeners);
    const QString path = m_dir->filePath(QStringLiteral("stream"));
    if (!m_dir->isValid() || !m_server->listen(path)) {
        qCWarning(logServices, "the page's live sound has no socket at %s: %s", qUtf8Printable(path),
                  qUtf8Printable(m_server->errorString()));
        return {};
    }
    connect(m_server, &QLocalServer::newConnection, this, &LiveRelay::admit);
    return QStringLiteral("unix://") + path;
}

void LiveRelay::admit()
{
    while (QLocalSocket* listener = m_server->nextPendingConnection()) {
        if (m_listeners.size() >= kMaxListeners) {
            listener->abort();
            listener->deleteLater();
            continue;
        }
        m_listeners.append(listener);
        connect(listener, &QLocalSocket::disconnected, this, [this, listener] {
            m_listeners.removeOne(listener);
            listener->deleteLater();
        });
        // The player sends nothing; what it might is not kept.
        connect(listener, &QLocalSocket::readyRead, listener, [listener] { listener->readAll(); });
        listener->write(auHeader(m_rate));
    }
}

void LiveRelay::send(QByteArrayView samples)
{
    if (m_listeners.isEmpty()) {
        return;
    }
    QByteArray swapped(samples.size() & ~qsizetype(1), Qt::Uninitialized);
    qbswap<sizeof(quint16)>(samples.data(), swapped.size() / 2, swapped.data());
    const qint64 backlog = qint64(m_rate) * 2 * kMaxBacklogMs / 1000;
    for (QLocalSocket* listener : std::as_const(m_listeners)) {
        if (listener->bytesToWrite() <= backlog) {
            listener->write(swapped);
        }
    }
}

} // namespace quorlin
