#include "clock_setter.h"

#include "log_dbus_failure.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quorlin {

TimedatedClockSetter::TimedatedClockSetter(const QDBusConnection& bus) : m_bus(bus)
{
}

void TimedatedClockSetter::setTime(const QDateTime& time, std::function<void(bool)> done)
{
    if (!m_bus.isConnected()) {
        logDBusFailure("cannot set the clock", m_bus.lastError());
        done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    call << qint64(time.toMSecsSinceEpoch() * 1000) << false << true;
    // Interactive authorisation can take a while: wait for the answer without blocking.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 120000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* answer) {
                         answer->deleteLater();
                         const QDBusPendingReply<> reply = *answer;
                         if (reply.isError()) {
                             logDBusFailure("cannot set the clock", reply.error());
                         }
                         done(!reply.isError());
                     });
}

} // namespace quorlin
