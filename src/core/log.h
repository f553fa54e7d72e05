#pragma once

#include <QLoggingCategory>
#include <QString>

namespace quorlin {

// One category per layer, so a line says where it came from and each layer can be silenced
// with QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(logCore)
Q_DECLARE_LOGGING_CATEGORY(logSchedule)
Q_DECLARE_LOGGING_CATEGORY(logPlayer)
Q_DECLARE_LOGGING_CATEGORY(logPlatform)
Q_DECLARE_LOGGING_CATEGORY(logServices)
Q_DECLARE_LOGGING_CATEGORY(logUi)

// Sends every log line to the file "日志/quorlin.log" in the program directory (one file a day,
// the last 7 days kept) and, when alsoToStderr, to stderr as well. When stderr is systemd's
// journal, its lines start with their syslog priority ("<4>" for a warning), so that the journal
// tells warnings from the rest.
void installLogging(const QString& programDir, bool alsoToStderr);

} // namespace quorlin
