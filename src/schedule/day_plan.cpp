#include "day_plan.h"

#include "core/configuration.h"

#include "clock.h"
#include "core/clock_text.h"
#include "core/media_path.h"
#include "quiet_edges.h"
#include "scheduler_state.h"
#include "scheduler_tick.h"
#include "task_playback.h"

namespace quorlin {
namespace {

class SimulatedClock : public Clock
{
public:
    QDateTime time;
    QDateTime now() const override { return time; }
};

class Recorder : public TaskStarter
{
public:
    Recorder(const TaskTable& table, const SimulatedClock& clock) : m_table(table), m_clock(clock)
    {
    }
    QDate date;
    std::vector<PlannedFiring> firings;

    void PlayTask(int taskIndex, bool useRainList) override
    {
        const QDateTime at = m_clock.now();
        if (at.date() != date) {
            return;
        }
        const Task& task = m_table.task(taskIndex);
        PlannedFiring::List list = PlannedFiring::List::Primary;
        if (useRainList) {
            list = hasPathItems(task.rainPaths) ? PlannedFiring::List::Rain
                                                : PlannedFiring::List::None;
        }
        firings.push_back({secondsOfDay(at.time()), taskIndex, list, task.name});
    }

private:
    const TaskTable& m_table;
    const SimulatedClock& m_clock;
};

} // namespace

std::vector<PlannedFiring> planDay(const TaskTable& table, const DayCalendar& calendar,
                                   const QDate& date, bool badWeather)
{
    SimulatedClock clock;
    QuietEdges quiet;
    Recorder recorder(table, clock);
    recorder.date = date;
    SchedulerState state;
    PlaybackSession session;
    const bool weatherPermitsPlay = !badWeather;
    Scheduler scheduler(table, calendar, state, session, weatherPermitsPlay,
                        {clock, quiet, quiet, quiet, recorder, quiet, quiet, quiet});
    scheduler.tableChanged();
    // As after a configuration load, a few seconds before the day begins.
    state.running = !table.empty();
    state.refreshPending = true;

    const QDateTime end = QDateTime(date.addDays(1), QTime(0, 0));
    for (clock.time = end.addDays(-1).addSecs(-10); clock.time < end;
         clock.time = clock.time.addMSecs(500)) {
        scheduler.SchedulerTick();
    }
    return recorder.firings;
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
