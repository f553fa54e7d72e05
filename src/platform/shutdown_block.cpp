#include "shutdown_block.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace quorlin {

void LogindShutdownBlock::block(const QString& reason)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("shutdown:sleep") << QStringLiteral("Quorlin") << reason
         << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, 3000);
    if (reply.isValid()) {
        m_lock = reply.value(); // the lock lasts while this descriptor is open
    }
}

void LogindShutdownBlock::release()
{
    m_lock = QDBusUnixFileDescriptor();
}

} // namespace quorlin
