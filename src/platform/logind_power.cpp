#include "logind_power.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace quorlin {

void LogindPower::shutdownNow()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << false; // not interactive: nobody is asked
    QDBusConnection::systemBus().send(call);
}

} // namespace quorlin
