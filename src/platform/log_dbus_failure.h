#pragma once

class QDBusError;

namespace quorlin {

// Logs under quorlin.platform that `what` failed, with the D-Bus error's name and message.
void logDBusFailure(const char* what, const QDBusError& error);

} // namespace quorlin
