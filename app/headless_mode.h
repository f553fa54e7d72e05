#pragma once

#include <QString>

namespace quorlin {

// The engine without windows: loads the configuration, ticks, plays through libmpv and prints
// the status panel on stdout until SIGTERM or SIGINT. Returns the exit status.
int runHeadless(const QString& programDir);

} // namespace quorlin
