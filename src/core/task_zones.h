#pragma once

#include "atomic_file.h"
#include "task.h"

#include <QString>

namespace quorlin {

// Which zones each task plays in. The timetable's records stay as they always were; the choice
// is kept in a file beside it ("春季作息表.INI" → "春季作息表.分区"), one line per task that
// chose zones, keyed by the task's identity: "<identity>=高一;高二". A task it does not name
// plays in every zone, so an older copy's timetable, or a task edited by hand, rings everywhere.
QString taskZonesPath(const QString& timetablePath);

// Gives each task of the table its zones from the file beside the timetable.
void readTaskZones(const QString& timetablePath, TaskTable& table);

// Keeps the zones of every task of the table (and only of its tasks); removes the file when no
// task chose zones.
WriteResult writeTaskZones(const QString& timetablePath, const TaskTable& table);

} // namespace quorlin
