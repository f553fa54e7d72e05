#include "clock_setter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quorlin {

void TimedatedClockSetter::setTime(const QDateTime& time, std::function<void(bool)> done)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    call << qint64(time.toMSecsSinceEpoch() * 1000) << false << true;
    // Interactive authorisation can take a while: wait for the answer without blocking.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 120000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         done(!QDBusPendingReply<>(*w).isError());
                         w->deleteLater();
                     });
}

} // namespace quorlin
