#include "day_plan.h"

#include "core/configuration.h"
#include "core/media_path.h"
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
        : m_date(date), m_even(QDateTime(date, QTime(0, 0)).offsetFromUtc() ==
                              QDateTime(date.addDays(1), QTime(0, 0)).offsetFromUtc())
    {
    }
    bool shows(int secs) const
    {
        if (m_even) {
            return true;
        }
        const QTime time = QTime::fromMSecsSinceStartOfDay(secs * 1000);
        return QDateTime(m_date, time).time() == time;
    }

private:
    QDate m_date;
    bool m_even;
};

} // namespace

std::vector<PlannedFiring> planDay(const TaskTable& table, const DayCalendar& calendar,
                                   const QDate& date, bool badWeather)
{
    TaskSeconds seconds;
    seconds.build(table);
    const LocalSeconds local(date);
    const int weekday = calendar.ringWeekday(date);
    std::vector<PlannedFiring> firings;
    for (const auto& [secs, tasks] : seconds.bySecond()) {
        if (secs < 0 || secs >= 24 * 3600 || !local.shows(secs)) {
            continue;
        }
        const std::vector<int> due = dueTasksOf(table, tasks, weekday, 0);
        if (due.empty()) {
            continue;
        }
        const Task& task = table.task(due.front());
        PlannedFiring::List list = PlannedFiring::List::Primary;
        if (task.weatherRule == 1 && badWeather) {
            list = hasPathItems(task.rainPaths) ? PlannedFiring::List::Rain
                                                : PlannedFiring::List::None;
        }
        firings.push_back({secs, due.front(), list, task.name});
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
                                     bool badWeather)
{
    const LoadedConfiguration config = LoadConfiguration(programDir);
    const LoadedTimetable day =
        loadDayTimetable(programDir, config.calendar, date, config.timetable);
    return planDay(day.table, config.calendar, date, badWeather);
}

} // namespace quorlin
