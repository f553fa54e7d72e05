#pragma once

#include "task.h"
#include "zones.h"

#include <QStringList>

#include <array>

namespace quorlin {

// Where a task just saved shares a second of the same weekday and a zone with another task of
// the timetable: only the task listed first rings there then. One message per clash, naming
// the other task, the time and, where zones are chosen, the zones they share. savedHeader is
// the saved task's own record header, which is never a clash.
QStringList sameSecondClashes(const QStringList& times, const std::array<bool, 7>& weekdays,
                              const ZoneChoice& zones, const std::vector<TimetableRecord>& records,
                              const QString& savedHeader);

} // namespace quorlin
