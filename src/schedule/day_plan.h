#pragma once

#include "core/school_calendar.h"
#include "core/task.h"

#include <QDate>

#include <vector>

namespace quorlin {

// One firing of a planned day.
struct PlannedFiring
{
    enum class List { Primary, Rain, None };

    int secondsOfDay = 0;
    int task = 0; // from 1
    List list = List::Primary;
    QString name;
    QString taskId; // the task's identity (core/task_identity.h)
    QStringList zones; // empty = every zone
};

// The firings of a whole local day with scheduling running from before it began, by the tick's
// own rule for a second (the first due task of each zone rings), found from the tasks' times
// directly. Nothing plays. badWeather makes weather-rule tasks take their rain list. The calendar
// decides which weekday's tasks ring; the table is already the one of that date. With
// temporary play on, tempWeekday (1 = Sunday … 7) rings as well.
std::vector<PlannedFiring> planDay(const TaskTable& table, const DayCalendar& calendar,
                                   const QDate& date, bool badWeather, int tempWeekday = 0);

// The plan of a date as the program directory's files make it: the active timetable, or the
// one the calendar names for that day, under the calendar; weather-rule tasks take their rain
// list when badWeather is set or no weather is fetched (no weather site, updates off).
std::vector<PlannedFiring> planDayOf(const QString& programDir, const QDate& date,
                                     bool badWeather, int tempWeekday = 0);

QString listName(PlannedFiring::List list);

} // namespace quorlin
