#pragma once

#include <QString>

namespace quorlin {

// The desktop program: one copy per user, the main window and its tray icon. Needs a
// QApplication. Returns the exit status.
int runDesktop(const QString& programDir);

} // namespace quorlin
