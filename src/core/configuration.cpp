/*
 * Builds a whole configuration from the program directory and picks the timetable for a given
 * date. Both loadDayTimetable and timetableDayProblem follow the calendar's rule for the day and
 * load the named table through loadTimetable, one to use it and the other to explain a silent day.
 * Results are returned by value and no state is kept here.
 */
#include "configuration.h"

#include "calendar_files.h"
#include "clock_text.h"
#include "log.h"
#include "settings_file.h"
#include "task_zones.h"
#include "timetable_file.h"
#include "timetable_parser.h"

namespace quorlin {

// Failure shows in the fields, not as an error: an empty path means the name made none, and a path
// with fileExists false means the file is missing. The table stays empty in both cases.
LoadedTimetable loadTimetable(const QString& programDir, const QString& name)
{
    LoadedTimetable loaded;
    loaded.name = name;
    const auto path = TimetablePath(programDir, name);
    if (!path) {
        return loaded;
    }
    loaded.path = *path;
    const TimetableFile file(*path);
    loaded.fileExists = file.exists();
    if (!loaded.fileExists) {
        return loaded;
    }
    const DecodedText text = file.readText();
    loaded.hadInvalidBytes = text.hadInvalidBytes;
    loaded.table.records = ParseTimetable(text.text);
    readTaskZones(*path, loaded.table);
    return loaded;
}

LoadedTimetable loadDayTimetable(const QString& programDir, const DayCalendar& calendar,
                                 const QDate& date, const LoadedTimetable& active)
{
    const auto rule = calendar.dayRule(date);
    // When the rule names the active timetable, the copy already loaded is returned and the disk
    // is not read again.
    if (!rule || rule->kind != DayKind::Timetable || rule->timetable == active.name) {
        return active;
    }
    LoadedTimetable day = loadTimetable(programDir, rule->timetable);
    if (!day.fileExists) {
        qCWarning(logCore,
                  "%s: the calendar names the timetable \"%s\", which does not exist; "
                  "the active one is used",
                  qUtf8Printable(date.toString(Qt::ISODate)), qUtf8Printable(rule->timetable));
        return active;
    }
    return day;
}

QString timetableDayProblem(const QString& programDir, const DayCalendar& calendar,
                            const QDate& date)
{
    const auto rule = calendar.dayRule(date);
    if (!rule || rule->kind != DayKind::Timetable) {
        return {};
    }
    const QString day = date.toString(Qt::ISODate);
    const LoadedTimetable table = loadTimetable(programDir, rule->timetable);
    if (!table.fileExists) {
        return QStringLiteral("%1 用作息表“%2”，但没有这个作息表，仍用当前作息表")
            .arg(day, rule->timetable);
    }
    // The calendar is asked which weekday's bells the date rings, as the answer need not be the
    // date's own weekday.
    const int weekday = calendar.ringWeekday(date); // 1 = Sunday … 7
    for (const TimetableRecord& record : table.table.records) {
        // A record ticked for the weekday but without times rings nothing, so it does not count.
        if (record.task.weekdays[std::size_t(weekday)] == 1 && !record.task.times.isEmpty()) {
            return {};
        }
    }
    // weekdayName counts from 0 where weekday counts from 1: Saturday's 7 becomes index 6.
    return QStringLiteral("%1 用作息表“%2”，它在星期%3没有铃声")
        .arg(day, rule->timetable, weekdayName(weekday - 1));
}

LoadedConfiguration LoadConfiguration(const QString& programDir)
{
    LoadedConfiguration config;
    config.settings = readSettingsValues(SettingsFile(programDir));
    // The order matters: the settings give the names, and the names give the active timetable to
    // load.
    config.names = timetableNamesFromSettings(config.settings);
    config.weatherPeriodSeconds = weatherPeriodSeconds(config.settings.updateCycleIndex);
    config.timetable = loadTimetable(programDir, config.names.activeName());
    config.calendar = loadDayCalendar(programDir, config.settings.statutoryHoliday);
    return config;
}

} // namespace quorlin
