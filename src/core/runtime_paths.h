#pragma once

#include <QString>

namespace quorlin {

// Where the running program keeps what only its user may reach: the user's runtime directory,
// else the shared temporary one with the user id in the names.
QString runtimePrefix();
// A local socket of the copy that runs on `programDir`, named by the folder so that copies kept
// in other folders never answer each other; `kind` ends the name ("socket", "control").
QString homeSocketPath(const QString& programDir, const QString& kind);

} // namespace quorlin
