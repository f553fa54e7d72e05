#pragma once

#include "core/task.h"
#include "scheduler_state.h"
#include "scheduler_tick.h"
#include "task_playback.h"

#include <atomic>

namespace quorlin {

struct LoadedConfiguration;
struct LoadedTimetable;

// The scheduling engine: the task table, the scheduler state, playback and the tick, wired to
// the edges the window, the headless mode or a test supplies. UI thread only.
class Engine
{
public:
    struct Edges
    {
        const Clock& clock;
        StatusPanel& panel;
        TaskGrid& grid;
        SchedulerControls& controls;
        MediaPlayer& player;
        Notifier& notifier;
        Power& power;
        Beeper& beeper;
        WeatherStarter& weather;
    };

    Engine(const QString& programDir, Edges edges, const std::atomic<bool>& weatherPermitsPlay);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The settings part of a full load.
    void applySettings(const LoadedConfiguration& config);
    // The timetable part of a load: the new table replaces the old one in one step.
    void applyTimetable(LoadedTimetable loaded);

    // Empties the task table and stops scheduling, without a reload (the Clear command).
    void clearTimetable();

    void tick() { m_scheduler.SchedulerTick(); }

    SchedulerState& state() { return m_state; }
    const TaskTable& table() const { return m_table; }
    TaskPlayback& playback() { return m_playback; }

private:
    Edges m_edges;
    TaskTable m_table;
    SchedulerState m_state;
    PlaybackSession m_session;
    TaskPlayback m_playback;
    Scheduler m_scheduler;
};

} // namespace quorlin
