#pragma once

#include "school_calendar.h"
#include "settings_values.h"
#include "task.h"
#include "timetable_names.h"

#include <QString>

namespace quorlin {

// One timetable file read into a task table.
struct LoadedTimetable
{
    QString name;
    QString path;            // empty when the name could not make a path
    bool fileExists = false; // a missing file leaves `running` as it was
    bool hadInvalidBytes = false;
    TaskTable table;
};

// Everything the full configuration load reads, built off the UI thread and applied there in
// one step.
struct LoadedConfiguration
{
    SettingsValues settings;
    TimetableNameLists names;
    int weatherPeriodSeconds = 0;
    LoadedTimetable timetable;
    DayCalendar calendar;
};

// The timetable part of the load: the named timetable of the program directory.
LoadedTimetable loadTimetable(const QString& programDir, const QString& name);

// The timetable of date: the one the calendar names for it when that file exists, else active.
// On a day the calendar gives another timetable: why that day rings no bell ("2027-06-05 用作息表
// “期中考试作息表”，它在星期六没有铃声"), or "" when it rings.
QString timetableDayProblem(const QString& programDir, const DayCalendar& calendar,
                            const QDate& date);
LoadedTimetable loadDayTimetable(const QString& programDir, const DayCalendar& calendar,
                                 const QDate& date, const LoadedTimetable& active);

// The full load: settings, timetable names, the active timetable and the calendar.
LoadedConfiguration LoadConfiguration(const QString& programDir);

} // namespace quorlin
