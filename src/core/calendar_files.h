#pragma once

#include "atomic_file.h"
#include "gbk_text.h"
#include "school_calendar.h"

#include <QString>

namespace quorlin {

inline const QString kStatutoryCalendarName = QStringLiteral("法定节假日.INI");
inline const QString kSchoolCalendarName = QStringLiteral("校历.INI");
// Bundled: the days off the holiday rules fix by date, for years without official data.
inline const QString kComputedCalendarName = QStringLiteral("推算节假日.INI");

// A calendar file as read: what it holds and where it came from.
struct CalendarFile
{
    QString path; // the file read; empty when there is none
    ParsedCalendar calendar;
    FileEncoding encoding = FileEncoding::Stored; // as it was read, for writing it back
};

// The statutory calendar: the program directory's copy (kept up to date online), else the
// bundled one.
CalendarFile readStatutoryCalendar(const QString& programDir);
// The statutory days off: the official ones, and for each later year the days the holiday rules
// fix by date (make-up days are never guessed).
struct StatutoryDays
{
    std::vector<CalendarEntry> official;
    std::vector<CalendarEntry> computed; // only years after lastOfficialYear
    int lastOfficialYear = 0;            // 0 when there is no official data
};
StatutoryDays readStatutoryDays(const QString& programDir);
// What a caretaker is told while the official data does not reach far enough: always for this
// year, and from 1 December for the next one. Empty when it does.
QString statutoryShortageText(int lastOfficialYear, const QDate& today);
// The same for the data the program directory uses now; logged when there is something to say.
QString checkStatutoryData(const QString& programDir, const QDate& today);

// The school's calendar; none is an empty calendar, not a problem.
CalendarFile readSchoolCalendar(const QString& programDir);
// Both together; with statutory off only the school's counts. What could not be read is logged.
DayCalendar loadDayCalendar(const QString& programDir, bool statutory);

WriteResult saveSchoolCalendar(const QString& programDir, const std::vector<CalendarEntry>& entries,
                               const std::vector<SilentSpan>& silences);

} // namespace quorlin
