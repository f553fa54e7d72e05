#include "day_plan.h"

#include "clock.h"
#include "media_player.h"
#include "scheduler_state.h"
#include "scheduler_tick.h"
#include "status_panel.h"
#include "task_playback.h"

namespace quorlin {
namespace {

class SimulatedClock : public Clock
{
public:
    QDateTime time;
    QDateTime now() const override { return time; }
};

// Every edge the simulation does not watch: it draws, plays and switches nothing.
class QuietEdges : public StatusPanel,
                   public TaskGrid,
                   public SchedulerControls,
                   public MediaPlayer,
                   public Power,
                   public Beeper,
                   public WeatherStarter
{
public:
    void DrawPanelFrame() override {}
    void ShowRunState(bool, bool) override {}
    void ShowBanner() override {}
    void ShowClock(int) override {}
    void ShowCountdown(int) override {}
    void ShowNextTask(int, const QString&) override {}
    void ShowAllDone() override {}
    void ShowHoliday() override {}
    void ShowWeatherSkip(bool) override {}
    void ClearDayRows() override {}
    void ShowPlayState(const QString&) override {}
    void ClearPlayLine() override {}
    void ClearMessageAfterStop() override {}
    void ClearMessage() override {}

    void ResetTaskGrid() override {}
    void ShowTaskRow(int, const TimetableRecord&) override {}
    void setCurrentCell(int, int) override {}
    int currentRow() const override { return -1; }
    void markRowMissing(int) override {}

    int tempPlayWeekdayIndex() const override { return -1; }
    void untickTempPlay() override {}
    bool autoShutdownTicked() const override { return false; }
    void showRunButton(bool) override {}
    void setRunButtonImage(int) override {}

    void stop() override {}
    void setPlaylist(const QStringList&, int) override {}
    void play() override {}
    QString currentMediaName() const override { return {}; }
    bool isPlaying() const override { return false; }

    void shutdownNow() override {}
    void beep() override {}
    void StartWeatherRefresh() override {}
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
            list = task.rainPaths.contains(QStringLiteral("<pathend>")) ? PlannedFiring::List::Rain
                                                                        : PlannedFiring::List::None;
        }
        const QTime t = at.time();
        firings.push_back(
            {t.hour() * 3600 + t.minute() * 60 + t.second(), taskIndex, list, task.name});
    }

private:
    const TaskTable& m_table;
    const SimulatedClock& m_clock;
};

} // namespace

std::vector<PlannedFiring> planDay(const TaskTable& table, const QDate& date, bool badWeather)
{
    SimulatedClock clock;
    QuietEdges quiet;
    Recorder recorder(table, clock);
    recorder.date = date;
    SchedulerState state;
    PlaybackSession session;
    const std::atomic<bool> weatherPermitsPlay(!badWeather);
    Scheduler scheduler(table, state, session, weatherPermitsPlay,
                        {clock, quiet, quiet, quiet, quiet, recorder, quiet, quiet, quiet});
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

} // namespace quorlin
