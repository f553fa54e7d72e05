#pragma once

#include "core/atomic_file.h"

#include <QString>

namespace quorlin {

// The folder that holds the settings, the timetables and their media: the one named on the
// command line or in QUORLIN_HOME; else the executable's own folder when it is a portable copy
// (writable and holding a settings file); else the user's own folder, which a first start fills.
QString chooseProgramHome(const QString& option, const QString& environment,
                          const QString& executableDir, const QString& userDir);

// The user's own program folder, ~/.local/share/Quorlin.
QString userProgramHome();

// On a first start in the user's folder: the folder, an empty settings file and an empty
// timetable "春季作息表", so the program starts with nothing to ring rather than a demo.
WriteResult prepareUserHome(const QString& dir);

} // namespace quorlin
