/*
 * Sets the system clock by asking systemd-timedated over D-Bus. The request is sent asynchronously
 * and the outcome reaches the caller through a callback, with a D-Bus error first turned into a
 * result that can be shown. With no bus connection the callback runs before setTime returns;
 * otherwise it runs later from the event loop.
 */
#include "clock_setter.h"

#include "log_dbus_failure.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quorlin {

// Automatic time sync has an outcome of its own, so callers can tell it from other refusals. An
// error not listed here passes on the service's message, or the error name if there is none.
ClockSetResult timedatedRefusal(const QString& errorName, const QString& message)
{
    using Outcome = ClockSetResult::Outcome;
    if (errorName == u"org.freedesktop.timedate1.AutomaticTimeSyncEnabled") {
        return {Outcome::AutoSyncOn, {}};
    }
    if (errorName == u"org.freedesktop.DBus.Error.ServiceUnknown" ||
        errorName == u"org.freedesktop.DBus.Error.UnknownObject" ||
        errorName == u"org.freedesktop.DBus.Error.NameHasNoOwner") {
        return {Outcome::Refused, QStringLiteral("系统没有对时服务（systemd-timedated）")};
    }
    if (errorName == u"org.freedesktop.DBus.Error.AccessDenied" ||
        errorName == u"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired" ||
        errorName == u"org.freedesktop.PolicyKit1.Error.NotAuthorized") {
        return {Outcome::Refused, QStringLiteral("没有修改系统时间的权限")};
    }
    if (errorName == u"org.freedesktop.DBus.Error.NoReply" ||
        errorName == u"org.freedesktop.DBus.Error.Timeout") {
        return {Outcome::Refused, QStringLiteral("对时服务没有回应")};
    }
    return {Outcome::Refused, message.isEmpty() ? errorName : message};
}

TimedatedClockSetter::TimedatedClockSetter(const QDBusConnection& bus) : m_bus(bus)
{
}

void TimedatedClockSetter::setTime(const QDateTime& time,
                                   std::function<void(ClockSetResult)> done)
{
    if (!m_bus.isConnected()) {
        logDBusFailure("cannot set the clock", m_bus.lastError());
        done({ClockSetResult::Outcome::Refused, QStringLiteral("连接不到系统总线（D-Bus）")});
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // SetTime takes microseconds since the epoch as a 64-bit integer, hence the factor 1000 and
    // the explicit type. The false marks the time as absolute rather than an offset, and the true
    // lets the user be asked for authorisation.
    call << qint64(time.toMSecsSinceEpoch() * 1000) << false << true;
    // Interactive authorisation can take a while: wait for the answer without blocking.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 120000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* answer) {
                         // Deletion is deferred to the event loop, so the answer can still be read
                         // below.
                         answer->deleteLater();
                         const QDBusPendingReply<> reply = *answer;
                         if (!reply.isError()) {
                             // A default-constructed result stands for success.
                             done({});
                             return;
                         }
                         logDBusFailure("cannot set the clock", reply.error());
                         done(timedatedRefusal(reply.error().name(), reply.error().message()));
                     });
}

} // namespace quorlin
