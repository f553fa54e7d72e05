#include "scheduler_tick.h"

#include "clock.h"
#include "core/clock_text.h"
#include "core/media_path.h"
#include "core/school_calendar.h"
#include "core/task.h"
#include "media_player.h"
#include "panel_texts.h"
#include "scheduler_state.h"
#include "sound_router.h"
#include "status_model.h"
#include "task_playback.h"

namespace quorlin {
namespace {

// Seconds a stall may skip and still have its bells rung late rather than never.
constexpr qint64 kCatchUpSeconds = 5;
// Dates whose rung seconds are remembered: the ones rung in last.
constexpr std::size_t kRangDatesKept = 8;

} // namespace

Scheduler::Scheduler(const TaskTable& table, const DayCalendar& calendar, SchedulerState& state,
                     PlaybackSession& session, const bool& weatherPermitsPlay, Edges edges)
    : m_table(table), m_calendar(calendar), m_state(state), m_session(session),
      m_weatherPermitsPlay(weatherPermitsPlay), m_edges(edges)
{
}

void Scheduler::tableChanged()
{
    m_tasksAt.build(m_table);
}

void Scheduler::SchedulerTick()
{
    // One reading of the clock: its local time and its count of seconds are the same moment.
    const qint64 msecs = m_edges.clock.msecsSinceEpoch();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(msecs);
    const int secs = secondsOfDay(now.time());
    const qint64 second = msecs / 1000;

    m_edges.status.setClock(secs);
    // The first tick of a new date, however late it comes (a stall, a sleep across midnight).
    const bool newDay = m_lastTick.isValid() && now.date() != m_lastTick.date();
    const qint64 gap = second - m_lastTickSecond;
    const bool jumped = m_lastTickSecond >= 0 && gap > kCatchUpSeconds + 1;
    if (newDay && jumped && m_state.running) {
        // The days the clock left are told by their own timetable, before today's takes over.
        reportMissed(m_lastTickSecond, now.date().startOfDay());
    }
    if (newDay) {
        m_edges.events.onDayBegan(now.date()); // the day's timetable may differ
        midnightReset(secs, now.date());
    }
    m_lastTick = now;

    if (m_state.running) {
        // A short stall (a blocked thread, a loaded machine) still rings the bells it skipped,
        // late and in order; after a larger jump of the clock they are listed as missed, since a
        // class bell minutes late is worse than none.
        std::vector<QDateTime> seconds;
        if (m_lastTickSecond >= 0 && gap > 1 && gap <= kCatchUpSeconds + 1) {
            for (qint64 s = m_lastTickSecond + 1; s < second; ++s) {
                seconds.push_back(QDateTime::fromSecsSinceEpoch(s));
            }
        } else if (m_lastTickSecond >= 0 && (gap > kCatchUpSeconds + 1 || gap < 0)) {
            if (gap > 0) {
                // However long the jump, a bell due in its last few seconds still rings, late;
                // only the ones before are listed as missed.
                const qint64 todayStarts = now.date().startOfDay().toSecsSinceEpoch();
                const qint64 recent = std::max(second - kCatchUpSeconds, todayStarts);
                reportMissed(std::max(m_lastTickSecond, todayStarts - 1),
                             QDateTime::fromSecsSinceEpoch(recent));
                for (qint64 s = std::max(recent, m_lastTickSecond + 1); s < second; ++s) {
                    seconds.push_back(QDateTime::fromSecsSinceEpoch(s));
                }
            }
            if (!newDay) { // a new day has just found its next task
                m_state.refreshPending = true; // the clock moved: another task is next now
            }
        }
        seconds.push_back(now);
        scanSeconds(seconds);

        if (m_state.nextTaskTime >= secs) {
            m_edges.status.setCountdown(m_state.nextTaskTime - secs);
        }
        if (m_state.shutdownOn && m_state.shutdownTime > 0 && secs == m_state.shutdownTime &&
            !m_state.emergency) {
            m_edges.power.shutdownNow();
        }
        if (!m_state.signalGiven && !m_state.refreshPending && !m_state.emergency &&
            m_state.signalLeadSeconds > 0 &&
            m_state.nextTaskTime > 0 && m_state.nextTaskTime >= secs &&
            m_state.nextTaskTime - secs <= m_state.signalLeadSeconds &&
            m_calendar.silenceAt(now.date(), secs).isEmpty() &&
            m_calendar.silenceAt(now.date(), m_state.nextTaskTime).isEmpty()) {
            m_state.signalGiven = true;
            m_edges.sound.play({SoundSource::Signal, {}, 1, {}, {}}); // it yields to what plays
        }
        animateRunButton();
        requestWeather(second, secs);
    }
    m_lastTickSecond = second;

    if (m_state.refreshPending) {
        refreshNextTask(secs, now.date());
    }
    countDownLimit();
}

void Scheduler::midnightReset(int secs, const QDate& date)
{
    if (!m_state.refreshPending) {
        m_edges.status.clearDay();
    }
    m_state.holidayShown = false;
    if (m_state.tempPlay) {
        m_state.tempPlay = false;
        m_edges.events.onTemporaryPlayEnded();
    }
    m_edges.events.onTaskSelected(-1);
    // The new day's first bell is the next task from 00:00:00, with its pre-bell signal.
    m_state.signalGiven = false;
    m_state.refreshPending = true;
    m_state.refreshDelay = 5;
    refreshNextTask(secs, date);
}

std::vector<int> Scheduler::dueTasks(const QDate& date, int secs) const
{
    const std::vector<int>* tasks = m_tasksAt.at(secs);
    if (!tasks) {
        return {};
    }
    const int tempIndex = m_state.tempPlayWeekday;
    const int tempDay = m_state.tempPlay && tempIndex >= 0 && tempIndex < 7 ? tempIndex + 1 : 0;
    return dueTasksOf(m_table, *tasks, m_calendar.ringWeekday(date), tempDay);
}

bool Scheduler::rang(const QDate& date, int secs) const
{
    const auto found = m_rang.find(date);
    return found != m_rang.end() && found->second.seconds.contains(secs);
}

void Scheduler::markRang(const QDate& date, int secs)
{
    Rung& rung = m_rang[date];
    rung.seconds.insert(secs);
    rung.lastUse = ++m_rangUses;
    // The date rung in longest ago is forgotten, whichever way the clock went since.
    if (m_rang.size() > kRangDatesKept) {
        m_rang.erase(std::min_element(m_rang.begin(), m_rang.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        }));
    }
}

// The seconds of one tick, in order: the current one, after a short stall the ones it skipped
// before it. Of the bells due in them only the last plays: each earlier one would be cut at once
// by the next, so it is recorded as overtaken instead of rung unheard.
void Scheduler::scanSeconds(const std::vector<QDateTime>& seconds)
{
    if (m_table.empty()) {
        return;
    }
    struct Due
    {
        QDate date;
        int secs;
        SecondRing tasks;
    };
    std::vector<Due> due;
    for (const QDateTime& at : seconds) {
        const QDate date = at.date();
        const int secs = secondsOfDay(at.time());
        dayOffTest(date);
        if (rang(date, secs)) {
            continue; // the clock was set back: a second rings only once a date
        }
        if (std::vector<int> tasks = dueTasks(date, secs); !tasks.empty()) {
            // Silent hours (an exam) ring nothing: the bell is recorded as skipped, and why.
            if (const QString silence = m_calendar.silenceAt(date, secs); !silence.isEmpty()) {
                markRang(date, secs);
                // As after a bell that rang: the panel looks for the next one again.
                m_state.refreshPending = true;
                m_state.refreshDelay = 0;
                m_edges.events.onSkipped(tasks.front(), secs,
                                         {SkipReason::Kind::SilentHours, silence, 0});
                continue;
            }
            due.push_back({date, secs, ringingOf(m_table, tasks)});
        }
    }
    // One task per zone rings; the others of that second were held by it.
    const auto skipTheRest = [this](const Due& d) {
        for (const SecondRing::Skip& skip : d.tasks.skipped) {
            m_edges.events.onSkipped(skip.task, d.secs,
                                     {SkipReason::Kind::SameSecond,
                                      taskCaption(m_table.task(skip.heldBy)), 0});
        }
    };
    if (due.empty()) {
        return;
    }
    // The second that plays is the last one that has something to play: a weather-rule task with
    // no rain list on a bad day overtakes nothing.
    const auto playsSomething = [this](const Due& d) {
        return std::any_of(d.tasks.rings.begin(), d.tasks.rings.end(),
                           [this](int task) { return !playsNothing(task); });
    };
    std::size_t plays = due.size() - 1;
    for (std::size_t k = due.size(); k-- > 0;) {
        if (playsSomething(due[k])) {
            plays = k;
            break;
        }
    }
    for (std::size_t k = 0; k < due.size(); ++k) {
        if (k == plays) {
            continue;
        }
        markRang(due[k].date, due[k].secs);
        for (const int task : due[k].tasks.rings) {
            m_edges.events.onSkipped(task, due[k].secs,
                                     k < plays ? SkipReason{SkipReason::Kind::Overtaken, {},
                                                            due[plays].secs}
                                               : SkipReason{SkipReason::Kind::NoRainList, {}, 0});
        }
        skipTheRest(due[k]);
    }
    for (const int task : due[plays].tasks.rings) {
        fire(task, due[plays].date, due[plays].secs);
    }
    skipTheRest(due[plays]);
}

// The bells due after the second `afterSecond` and before `until`: the rest of the day the clock
// left, whole days between (a week at most) and the last day up to `until`, which is still
// scanned as usual.
void Scheduler::reportMissed(qint64 afterSecond, const QDateTime& until)
{
    if (m_table.empty()) {
        return;
    }
    constexpr int kDaysTold = 7;
    const QDateTime after = QDateTime::fromSecsSinceEpoch(afterSecond + 1);
    QList<MissedBell> missed;
    for (QDate date = std::max(after.date(), until.date().addDays(-kDaysTold));
         date <= until.date(); date = date.addDays(1)) {
        const int from = date == after.date() ? secondsOfDay(after.time()) : 0;
        const int to = date == until.date() ? secondsOfDay(until.time()) : 24 * 3600;
        for (const auto& [secs, tasks] : m_tasksAt.bySecond()) {
            if (secs < from || secs >= to || rang(date, secs) ||
                !m_calendar.silenceAt(date, secs).isEmpty()) {
                continue; // a bell of silent hours was never going to ring
            }
            for (const int task : ringingOf(m_table, dueTasks(date, secs)).rings) {
                missed.append({date, secs, task, taskCaption(m_table.task(task))});
            }
        }
    }
    if (!missed.isEmpty()) {
        m_edges.events.onBellsMissed(missed);
    }
}

// A day off by the calendar rings as weekday 0, which no task has.
void Scheduler::dayOffTest(const QDate& date)
{
    if (!m_state.holidayShown && !m_state.tempPlay &&
        m_table.isDayOff(m_calendar.ringWeekday(date))) {
        m_state.nextTaskTime = 0;
        m_edges.status.showDayOff(m_calendar.dayOffName(date));
        m_state.holidayShown = true;
    }
}

// A weather-rule task on a day the weather forbids, with no rain list to play instead.
bool Scheduler::playsNothing(int taskIndex) const
{
    const Task& task = m_table.task(taskIndex);
    return task.weatherRule == 1 && !m_weatherPermitsPlay && !hasPathItems(task.rainPaths);
}

void Scheduler::fire(int taskIndex, const QDate& date, int secs)
{
    m_state.refreshPending = true;
    m_state.signalGiven = false;
    // Counting starts afresh, so the refresh comes a second later and the bell rings once.
    m_state.refreshDelay = 0;
    markRang(date, secs);

    m_edges.events.onTaskSelected(taskIndex);
    m_edges.events.onTaskFired(taskIndex, secs);
    if (m_table.task(taskIndex).weatherRule == 1 && !m_weatherPermitsPlay) {
        const bool noAlternative = playsNothing(taskIndex);
        m_edges.status.setLine(noAlternative ? StatusModel::Line::WeatherSkip
                                              : StatusModel::Line::None);
        if (noAlternative) {
            m_edges.events.onSkipped(taskIndex, secs, {SkipReason::Kind::NoRainList, {}, 0});
        }
        m_edges.starter.PlayTask(taskIndex, true);
    } else {
        m_edges.starter.PlayTask(taskIndex, false);
    }
}

void Scheduler::animateRunButton()
{
    static constexpr int kImages[] = {39, 40, 39, 41, 39, 42, 39, 43}; // frames 1 … 8
    if (++m_state.bannerTick <= 4) {
        return;
    }
    m_state.bannerTick = 0;
    ++m_state.bannerFrame;
    if (m_state.bannerFrame >= 1 && m_state.bannerFrame <= 8) {
        m_edges.events.onRunImage(kImages[m_state.bannerFrame - 1]);
    }
    if (m_state.bannerFrame >= 8) {
        m_state.bannerFrame = 0;
    }
}

void Scheduler::requestWeather(qint64 second, int secs)
{
    const int period = m_state.weatherPeriodSeconds;
    if (period > 0 && secs % period == 0 && second != m_lastWeatherSecond) {
        m_lastWeatherSecond = second;
        m_edges.weather.StartWeatherRefresh();
    }
}

void Scheduler::refreshNextTask(int secs, const QDate& date)
{
    const int today = m_calendar.ringWeekday(date);
    if (++m_state.refreshDelay <= 2) {
        return;
    }
    m_state.refreshPending = false;
    m_state.refreshDelay = 0;

    m_state.nextTaskTime = 0;
    int best = 99999;
    for (const TimetableRecord& record : m_table.records) {
        const Task& task = record.task;
        if (task.weekdays[std::size_t(today)] != 1) {
            continue;
        }
        for (int t : task.times) {
            const int d = t - secs;
            // A bell of silent hours will not ring: the next one is the first after them.
            if (t > 1 && d >= 0 && d < best && m_calendar.silenceAt(date, t).isEmpty()) {
                best = d;
                m_state.nextTaskTime = t;
                m_state.nextTaskContent = taskCaption(task);
            }
        }
    }

    if (m_state.nextTaskTime < 1 && m_state.holidayShown &&
        !m_calendar.dayOffName(date).isEmpty()) {
        return; // the holiday's notice stays on the panel all day
    }
    if (m_state.nextTaskTime < 1) {
        m_edges.status.showDayDone();
    } else if (!m_state.running) {
        m_edges.status.clearDay(); // stopped, nothing counts down: a time shown would go stale
    } else {
        // With its countdown at once, never the last bell's 00:00:00 beside the next one.
        m_edges.status.setNextBell(m_state.nextTaskTime, m_state.nextTaskContent);
        m_edges.status.setCountdown(m_state.nextTaskTime - secs);
    }
}

void Scheduler::countDownLimit()
{
    std::vector<RequestId> reached;
    std::erase_if(m_session.limits, [&reached](PlaybackSession::Limit& limit) {
        if (++limit.ticks < limit.totalTicks) {
            return false;
        }
        reached.push_back(limit.request);
        return true;
    });
    for (const RequestId request : reached) {
        m_edges.events.onPlayLimitReached(request);
    }
}

} // namespace quorlin
