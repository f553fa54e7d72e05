#pragma once

#include "task.h"

#include <QStringList>

#include <array>

namespace quorlin {

// Where a task just saved shares a second of the same weekday with another task of the
// timetable: only the task listed first rings then. One message per clash, naming the other
// task and the time; the saved task is the one with exactly these times and weekdays.
QStringList sameSecondClashes(const QStringList& times, const std::array<bool, 7>& weekdays,
                              const std::vector<TimetableRecord>& records);

} // namespace quorlin
