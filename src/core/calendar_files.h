#pragma once

#include "atomic_file.h"
#include "school_calendar.h"

#include <QString>

namespace quorlin {

inline const QString kStatutoryCalendarName = QStringLiteral("法定节假日.INI");
inline const QString kSchoolCalendarName = QStringLiteral("校历.INI");

// A calendar file as read: what it holds and where it came from.
struct CalendarFile
{
    QString path; // the file read; empty when there is none
    ParsedCalendar calendar;
};

// The statutory calendar: the program directory's copy (kept up to date online), else the
// bundled one.
CalendarFile readStatutoryCalendar(const QString& programDir);
// The school's calendar; none is an empty calendar, not a problem.
CalendarFile readSchoolCalendar(const QString& programDir);
// Both together; with statutory off only the school's counts. What could not be read is logged.
DayCalendar loadDayCalendar(const QString& programDir, bool statutory);

WriteResult saveSchoolCalendar(const QString& programDir,
                               const std::vector<CalendarEntry>& entries);

} // namespace quorlin
