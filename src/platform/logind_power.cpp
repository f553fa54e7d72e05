/*
 * Sends logind a single PowerOff call and returns at once; a watcher then waits for the reply and
 * logs it if it is an error. The watcher's signal needs a running event loop. With no bus
 * connection the bus's last error is logged and nothing is sent.
 */
#include "logind_power.h"

#include "log_dbus_failure.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quorlin {

LogindPower::LogindPower(const QDBusConnection& bus) : m_bus(bus)
{
}

void LogindPower::shutdownNow()
{
    if (!m_bus.isConnected()) {
        logDBusFailure("cannot power off", m_bus.lastError());
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << false; // not interactive: nobody is asked
    // The answer is awaited only to log a refusal.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [](QDBusPendingCallWatcher* answer) {
                         // The watcher has no parent, so it frees itself; deleteLater keeps it
                         // valid for the rest of this handler.
                         answer->deleteLater();
                         const QDBusPendingReply<> reply = *answer;
                         if (reply.isError()) {
                             logDBusFailure("cannot power off", reply.error());
                         }
                     });
}

} // namespace quorlin
