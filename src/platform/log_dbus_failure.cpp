/*
 * Joins the caller's words, the error's name and its message into one unquoted warning line.
 */
#include "log_dbus_failure.h"

#include "core/log.h"

#include <QDBusError>

namespace quorlin {

void logDBusFailure(const char* what, const QDBusError& error)
{
    qCWarning(logPlatform).noquote()
        << QStringLiteral("%1: %2: %3").arg(QLatin1String(what), error.name(), error.message());
}

} // namespace quorlin
