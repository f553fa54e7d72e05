#pragma once

#include "edges.h"
#include "task_seconds.h"

#include <QDate>

#include <map>
#include <set>
#include <vector>

namespace quorlin {

class Clock;
class DayCalendar;
class SoundRouter;
class StatusModel;
struct PlaybackSession;
struct SchedulerState;
struct TaskTable;

// The twice-a-second pass that fires due tasks and keeps the status current.
class Scheduler
{
public:
    struct Edges
    {
        const Clock& clock;
        StatusModel& status;
        EngineEvents& events;
        SoundRouter& sound;
        TaskStarter& starter;
        Power& power;
        WeatherStarter& weather;
    };

    Scheduler(const TaskTable& table, const DayCalendar& calendar, SchedulerState& state,
              PlaybackSession& session, const bool& weatherPermitsPlay, Edges edges);

    // Call after every change of the task table.
    void tableChanged();

    void SchedulerTick();
    // The local time the last tick read.
    const QDateTime& lastTick() const { return m_lastTick; }

    // The tasks due at this second of that date, in table order: only the first rings.
    std::vector<int> dueTasks(const QDate& date, int secs) const;

private:
    void midnightReset(int secs, const QDate& date);
    void scanSeconds(const std::vector<QDateTime>& seconds);
    bool rang(const QDate& date, int secs) const;
    void markRang(const QDate& date, int secs);
    void reportMissed(qint64 afterSecond, const QDateTime& until);
    void dayOffTest(const QDate& date);
    bool playsNothing(int taskIndex) const;
    void fire(int taskIndex, const QDate& date, int secs);
    void animateRunButton();
    void requestWeather(qint64 second, int secs);
    void refreshNextTask(int secs, const QDate& date);
    void countDownLimit();

    const TaskTable& m_table;
    const DayCalendar& m_calendar;
    SchedulerState& m_state;
    PlaybackSession& m_session;
    const bool& m_weatherPermitsPlay;
    Edges m_edges;

    TaskSeconds m_tasksAt;
    qint64 m_lastTickSecond = -1; // seconds since the epoch
    QDateTime m_lastTick;
    qint64 m_lastWeatherSecond = -1;
    // The seconds in which a task fired, by date, for the last few dates: a clock set back,
    // across midnight too, never rings a second twice on one date.
    struct Rung
    {
        std::set<int> seconds;
        quint64 lastUse = 0;
    };
    std::map<QDate, Rung> m_rang;
    quint64 m_rangUses = 0;
};

} // namespace quorlin
