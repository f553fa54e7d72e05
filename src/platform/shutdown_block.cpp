/*
 * Holds a logind inhibitor lock through D-Bus without making the caller wait. A request sends the
 * call and remembers its watcher; the reply handler keeps the returned descriptor only while that
 * watcher is still the remembered one. Releasing forgets the watcher and empties the descriptor,
 * which covers both a pending request and a granted lock.
 */
#include "shutdown_block.h"

#include "log_dbus_failure.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quorlin {

LogindShutdownBlock::LogindShutdownBlock(const QDBusConnection& bus) : m_bus(bus)
{
}

void LogindShutdownBlock::block(const QString& reason)
{
    if (!m_bus.isConnected()) {
        logDBusFailure("cannot block shutdown", m_bus.lastError());
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("shutdown:sleep") << QStringLiteral("Quorlin") << reason
         << QStringLiteral("block");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 3000), this);
    // Asking again before the answer replaces this pointer, so the earlier reply is ignored. A
    // lock already held stays in m_lock until a new one replaces it, even if this request fails.
    m_wanted = watcher;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answer;
                if (answer != m_wanted) {
                    return; // released or asked again meanwhile: this lock closes with the reply
                }
                m_wanted = nullptr;
                if (reply.isError()) {
                    logDBusFailure("cannot block shutdown", reply.error());
                    return;
                }
                m_lock = reply.value(); // the lock lasts while this descriptor is open
            });
}

void LogindShutdownBlock::release()
{
    m_wanted = nullptr;
    m_lock = QDBusUnixFileDescriptor();
}

} // namespace quorlin
