#pragma once

#include "core/configuration.h"
#include "core/school_calendar.h"
#include "core/task.h"
#include "play_request.h"
#include "scheduler_state.h"
#include "scheduler_tick.h"
#include "status_model.h"
#include "task_playback.h"
#include "task_seconds.h"

#include <QDateTime>
#include <QObject>

#include <optional>
#include <utility>
#include <vector>

namespace quorlin {

class SoundRouter;

// The scheduling engine: it owns the task table, the scheduler state and playback, and runs the
// tick. The window, the headless mode and tests change it only through its commands and learn
// what it does from its signals and its status model. UI thread only.
class Engine : public QObject, private EngineEvents, private TaskStarter
{
    Q_OBJECT

public:
    // What the engine needs of the machine.
    struct Edges
    {
        const Clock& clock;
        SoundRouter& sound;
        Power& power;
        WeatherStarter& weather;
    };

    Engine(QString programDir, Edges edges, const bool& weatherPermitsPlay,
           QObject* parent = nullptr);
    ~Engine() override;

    // A full load: the settings the engine uses and the calendar, then the timetable.
    void applyConfiguration(const LoadedConfiguration& config);
    // The settings part of a full load.
    void applySettings(const LoadedConfiguration& config);
    // Where a new table comes from: the program's own load (at start, a choice of timetable, a
    // save) switches scheduling on when the table has tasks; an edit from outside keeps what the
    // caretaker chose, unless the table was or becomes empty.
    enum class TableSource { Load, OutsideEdit };
    // The timetable part of a load: the new table replaces the old one in one step. On a day the
    // calendar gives another timetable, that one is used until the day ends. The same tasks
    // again change nothing (false); a playing task the new table holds unchanged plays on.
    bool applyTimetable(LoadedTimetable loaded, TableSource source = TableSource::Load);
    // A changed calendar counts from now: today's rule, timetable and next task are found again.
    void setCalendar(DayCalendar calendar);
    // Empties the task table, stops playing and stops scheduling, without a reload.
    void clearTimetable();

    // Commands.
    void setRunning(bool running);
    void setTemporaryPlay(bool on);
    void setTemporaryWeekday(int weekdayIndex); // 0 = Sunday … 6 = Saturday; -1 = none
    void setTimedShutdown(int secondsOfDay, bool on);
    void setSignalLead(int seconds);
    void setWeatherPeriod(int seconds);
    // Plays task k (from 1) now from its primary list, as a firing would; `from` is the window
    // or the office page. Given zones, it plays in those instead of the task's own. Returns why
    // it does not play ("紧急广播中") when a higher sound holds its zones, "" otherwise.
    QString playNow(int task, SoundSource from, const std::optional<QStringList>& zones = {});
    // The emergency broadcast: `items` looped in every zone at full volume until stopped, over
    // whatever played; no bell, pre-bell signal or timed shutdown acts meanwhile. `by` is who
    // started it (窗口, 网页, 命令行). Started again while on, it plays the new sound.
    void startEmergency(const QStringList& items, const QString& by);
    void stopEmergency(const QString& by);
    bool emergency() const { return m_state.emergency; }
    // Stops the player, as its stop buttons do; the message line is cleared.
    void stopPlaying();
    // Stops what plays because the program ends.
    void stopAtExit();

    void tick();
    // Something is counted in half seconds (a play limit, the wait before the next task is
    // found); while nothing is, a tick at each whole second does all there is to do.
    bool countsHalfSeconds() const { return !m_session.limits.empty() || m_state.refreshPending; }

    const SchedulerState& state() const { return m_state; }
    // The local time the last tick read; invalid before the first.
    const QDateTime& lastTick() const { return m_scheduler.lastTick(); }
    const TaskTable& table() const { return m_table; }
    // The tasks that ring at this second of that date by the calendar's rule: the first due task
    // of each zone, in table order.
    std::vector<int> ringingTasks(const QDate& date, int secs) const
    {
        return ringingOf(m_table, m_scheduler.dueTasks(date, secs)).rings;
    }
    // The name of the timetable in use today, which the grid shows and task edits change.
    const QString& tableName() const { return m_tableName; }
    const DayCalendar& calendar() const { return m_calendar; }
    const QString& programDir() const { return m_programDir; }
    // The task started last of those whose playing is followed now (fired or played by hand);
    // 0 when none.
    int ringingTask() const { return m_rings.empty() ? 0 : m_rings.back().task; }
    // What the panel, the console and the office page show.
    const StatusModel& status() const { return m_status; }
    // False while weather-rule tasks take their rain list.
    bool weatherPermitsPlay() const { return m_weatherPermitsPlay; }

signals:
    // Scheduling was switched on or off (only when that changes).
    void runningChanged(bool running);
    void runImageChanged(int image);
    void temporaryPlayChanged(bool on);
    // The task table was replaced or emptied.
    void tableChanged();
    // The calendar was replaced (an edit, a reload, an update of the statutory days).
    void calendarChanged();
    void taskSelected(int task);
    void taskFired(int task, int secondOfDay, const QDateTime& started);
    void taskFilesMissing(int task);
    void playStateChanged(int state);
    // An item could not be played (in `zone`, "" without zones); the player goes on with the
    // next one. task is the task the item belongs to, 0 when it was played by hand.
    void playFailed(int task, const QString& item, const QString& reason, const QString& zone);
    // A fired task's first sound started in `zone` ("" without zones), latenessMs after its
    // scheduled second: told once for each zone it sounded in.
    // rainList: the weather rule made it play its bad-weather list.
    // lostOutput: the chosen sound output the bell rang without, on the default one (or "").
    void bellRang(int task, const QDateTime& due, int latenessMs, bool rainList,
                  const QString& lostOutput, const QString& zone);
    // What a task played (fired or played by hand) ended: stoppedBy says who stopped it, empty
    // when it played to its end.
    void ringEnded(int task, const QString& stoppedBy);
    // A new date began (the day's timetable is in use already).
    void dayBegan(const QDate& date);
    // The panel shows a day off; holiday names the calendar's day off, empty on a weekday off.
    void dayOffShown(const QString& holiday);
    void notice(const QString& text);
    // Bells of today that were due while the program could not ring them.
    void bellsMissed(const QList<MissedBell>& bells);
    // A task due now that does not play, and why.
    void taskSkipped(int task, int secondOfDay, const SkipReason& reason);
    // A task played by hand, outside the timetable.
    void playedNow(int task);
    // The next bell is ready in the player for this second; an invalid time when none is.
    void bellArmed(const QDateTime& second);
    void emergencyStarted(const QString& by);
    void emergencyStopped(const QString& by);
    // The emergency broadcast is on but cannot be heard, and why; told at once.
    void emergencyFailed(const QString& reason);

private:
    // Tells runningChanged only when scheduling really changes.
    void setRunningState(bool running);
    // EngineEvents
    void onTaskSelected(int task) override;
    void onTaskFired(int task, int secondOfDay) override;
    void onTaskFilesMissing(int task) override;
    void onNotice(const QString& text) override;
    void onRunImage(int image) override;
    void onTemporaryPlayEnded() override;
    void onBellsMissed(const QList<MissedBell>& bells) override;
    void onSkipped(int task, int secondOfDay, const SkipReason& reason) override;
    void onPlayLimitReached(RequestId request) override;
    void onDayBegan(const QDate& date) override;
    void onPlayFailed(RequestId request, const QString& item, const QString& reason,
                      const QString& zone);
    void onOutputLost(const QString& output);
    void onSounded(RequestId request, const QString& zone);

    // TaskStarter: a firing plays its task.
    void PlayTask(int taskIndex, bool useRainList) override;
    // Plays a task and follows its request until its first sound and its end; due is its
    // scheduled moment, invalid when played by hand; zones, where it plays instead of its own.
    void playTask(int task, bool useRainList, SoundSource source, const QDateTime& due,
                  const std::optional<QStringList>& zones);
    // Stops the tasks the engine follows, if any: the engine's own reasons (a reload, the end of
    // temporary play) stop its bells, never the song desk.
    void stopRings(const QString& why);
    // The followed task of the request; nullptr when it is not one.
    struct Ring;
    const Ring* ringOf(RequestId request) const;
    void endRing(RequestId request, const PlayEnd& end);
    void armNextBell(const QDateTime& now);
    void tableReplaced();
    void dropArmedBell();
    // Why task `task` may not play from `source` now; "" when it may.
    QString heldFor(int task, SoundSource source, const std::optional<QStringList>& zones) const;
    void soundEmergency();
    // What the emergency's request came to: played on or failed.
    void emergencyEnded(const PlayEnd& end);

    // Puts the timetable of date in use when it is not already; scheduling stays as it is.
    void useDayTimetable(const QDate& date);

    QString m_programDir;
    Edges m_edges;
    const bool& m_weatherPermitsPlay;
    TaskTable m_table;
    QString m_tableName;
    LoadedTimetable m_active; // the chosen timetable, for days the calendar does not change
    DayCalendar m_calendar;
    SchedulerState m_state;
    StatusModel m_status;
    PlaybackSession m_session;
    TaskPlayback m_playback;
    Scheduler m_scheduler;

    // A task whose request is followed, from its start to its first sound and its end; several
    // play at once in different zones.
    struct Ring
    {
        RequestId request = 0;
        int task = 0;
        QDateTime due;
        bool rainList = false;
    };
    std::vector<Ring> m_rings; // in the order they started
    QDateTime m_firedDue;
    QStringList m_emergencyItems;
    RequestId m_emergencyRequest = 0;
    // The bell whose playlist the player holds ready, by date and second.
    std::optional<std::pair<QDate, int>> m_armedFor;
};

} // namespace quorlin
