#pragma once

#include <QString>

#include <functional>

namespace quorlin {

// Starts the desktop program: makes the widget application, then calls prepare (logging and
// the clean-up of interrupted saves, which need the application) and runs the main window.
using DesktopMode = int (*)(int& argc, char** argv, const QString& programDir,
                            const std::function<void()>& prepare);

// The command line shared by both executables. Without a mode option, `desktop` starts the
// windows; where it is null (the headless executable) the engine runs headless.
int runCommandLine(int argc, char* argv[], DesktopMode desktop);

} // namespace quorlin
