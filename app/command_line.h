#pragma once

#include <QString>

#include <functional>

namespace quorlin {

// Starts the desktop program: makes the widget application, then calls prepare, which chooses
// the program directory, readies it and the log and returns it, and runs the main window there.
using DesktopMode = int (*)(int& argc, char** argv, const std::function<QString()>& prepare);

// The command line shared by both executables. Without a mode option, `desktop` starts the
// windows; where it is null (the headless executable) the engine runs headless.
int runCommandLine(int argc, char* argv[], DesktopMode desktop);

} // namespace quorlin
