/*
 * Works out which bells a date would ring, without running the scheduler. planDayOf loads the
 * configuration and that date's timetable, then hands them to planDay, which reads no files
 * itself. planDay walks the seconds that have tasks, drops those outside the day, skipped by the
 * local clock or silenced, and picks a list for each task that rings.
 */
#include "day_plan.h"

#include "core/configuration.h"
#include "core/media_path.h"
#include "core/settings_model.h"
#include "core/task_identity.h"
#include "task_seconds.h"

#include <QDateTime>

namespace quorlin {
namespace {

// Whether the local clock shows this second of day on that date: a day the clocks go forward
// has an hour that never comes, and its bells never ring.
class LocalSeconds
{
public:
    explicit LocalSeconds(const QDate& date)
        : m_date(date),
          m_even(date.startOfDay().offsetFromUtc() == date.endOfDay().offsetFromUtc() &&
                 date.startOfDay().time() == QTime(0, 0))
    {
    }
    bool shows(int secs) const
    {
        if (m_even) {
            return true;
        }
        // Needs secs within 0 to 86399, which planDay checks before it calls this.
        const QTime time = QTime::fromMSecsSinceStartOfDay(secs * 1000);
        const QDateTime at(m_date, time);
        // A skipped time comes back invalid or moved, so it must survive the round trip: if clocks
        // jump from 02:00 to 03:00, second 9000 (02:30) fails.
        return at.isValid() && at.date() == m_date && at.time() == time;
    }

private:
    QDate m_date;
    // True when the day starts at midnight and ends with the UTC offset it began with; shows()
    // then accepts every second unchecked.
    bool m_even;
};

} // namespace

std::vector<PlannedFiring> planDay(const TaskTable& table, const DayCalendar& calendar,
                                   const QDate& date, bool badWeather, int tempWeekday)
{
    TaskSeconds seconds;
    seconds.build(table);
    const LocalSeconds local(date);
    const int weekday = calendar.ringWeekday(date);
    std::vector<PlannedFiring> firings;
    const QStringList ids = taskIdentities(table);
    for (const auto& [secs, tasks] : seconds.bySecond()) {
        if (secs < 0 || secs >= 24 * 3600 || !local.shows(secs) ||
            !calendar.silenceAt(date, secs).isEmpty()) {
            continue; // silent hours ring nothing
        }
        // Zones are settled before the weather rule is applied, so a task left with no list still
        // appears as a firing.
        for (const int k : ringingOf(table, dueTasksOf(table, tasks, weekday, tempWeekday)).rings) {
            const Task& task = table.task(k);
            PlannedFiring::List list = PlannedFiring::List::Primary;
            if (task.weatherRule == 1 && badWeather) {
                list = hasPathItems(task.rainPaths) ? PlannedFiring::List::Rain
                                                    : PlannedFiring::List::None;
            }
            // Task numbers start at 1 but ids at 0: task 1 takes ids.value(0).
            firings.push_back({secs, k, list, task.name, ids.value(k - 1), task.zones});
        }
    }
    return firings;
}

QString listName(PlannedFiring::List list)
{
    switch (list) {
    case PlannedFiring::List::Primary:
        return QStringLiteral("primary");
    case PlannedFiring::List::Rain:
        return QStringLiteral("rain");
    case PlannedFiring::List::None:
        break;
    }
    return QStringLiteral("none");
}

std::vector<PlannedFiring> planDayOf(const QString& programDir, const QDate& date,
                                     bool badWeather, int tempWeekday)
{
    const LoadedConfiguration config = LoadConfiguration(programDir);
    const LoadedTimetable day =
        loadDayTimetable(programDir, config.calendar, date, config.timetable);
    // Weather-rule tasks take their rain list until fetched weather allows otherwise, so always
    // when no weather is fetched.
    const bool noWeather = !config.settings.weatherUpdate ||
                           SettingsModel(programDir).weatherSite().trimmed().isEmpty();
    return planDay(day.table, config.calendar, date, badWeather || noWeather, tempWeekday);
}

} // namespace quorlin
