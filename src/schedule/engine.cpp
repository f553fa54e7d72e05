#include "engine.h"

#include "clock.h"
#include "core/clock_text.h"
#include "core/configuration.h"
#include "core/log.h"
#include "media_player.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace quorlin {

Engine::Engine(QString programDir, Edges edges, const bool& weatherPermitsPlay,
               QObject* parent)
    : QObject(parent), m_programDir(std::move(programDir)), m_edges(edges),
      m_playback(m_programDir, m_table, m_state, m_session, {edges.player, *this, *this},
                 *QRandomGenerator::global()),
      m_scheduler(m_table, m_calendar, m_state, m_session, weatherPermitsPlay,
                  {edges.clock, *this, *this, edges.player, m_playback, edges.power, edges.beeper,
                   edges.weather})
{
    m_edges.player.setPlayStateHandler([this](int state) {
        m_playback.OnPlayStateChange(state);
        emit playStateChanged(state);
    });
    m_edges.player.setErrorHandler(
        [this](const QString& item, const QString& reason) { onPlayFailed(item, reason); });
}

Engine::~Engine()
{
    m_edges.player.setPlayStateHandler({});
    m_edges.player.setErrorHandler({});
}

void Engine::attachPanel(StatusPanel& panel)
{
    m_panels.push_back(&panel);
}

void Engine::applyConfiguration(const LoadedConfiguration& config)
{
    applySettings(config);
    applyTimetable(config.timetable);
}

void Engine::applySettings(const LoadedConfiguration& config)
{
    m_state.shutdownTime = config.settings.effectiveShutdownTime();
    m_state.shutdownOn = m_state.shutdownTime > 0;
    m_state.signalLeadSeconds = config.settings.signalLeadSeconds;
    m_state.weatherPeriodSeconds = config.weatherPeriodSeconds;
    m_state.tempPlayWeekday = config.settings.tempPlayWeekdayIndex;
    setCalendar(config.calendar);
}

void Engine::applyTimetable(LoadedTimetable loaded)
{
    m_edges.player.stop();
    m_table.records.clear();
    m_active = std::move(loaded);
    const LoadedTimetable& today =
        m_active.fileExists
            ? loadDayTimetable(m_programDir, m_calendar, m_edges.clock.now().date(), m_active)
            : m_active;
    if (today.fileExists) {
        m_table.records = today.table.records;
    }
    m_tableName = today.name;
    m_scheduler.tableChanged();
    m_state.nextTaskTime = 0;
    m_state.nextTaskContent.clear();
    m_state.refreshPending = true;
    emit tableChanged();
    DrawPanelFrame();
    if (!m_active.fileExists) {
        return; // scheduling stays as it was
    }
    m_state.running = !m_table.empty();
    emit runningChanged(m_state.running);
    ShowRunState(m_state.running, true);
}

void Engine::setCalendar(DayCalendar calendar)
{
    m_calendar = std::move(calendar);
    useDayTimetable(m_edges.clock.now().date());
    m_state.holidayShown = false;
    m_state.refreshPending = true;
    ClearDayRows(); // a day off may have become a school day
}

void Engine::useDayTimetable(const QDate& date)
{
    if (!m_active.fileExists) {
        return;
    }
    LoadedTimetable day = loadDayTimetable(m_programDir, m_calendar, date, m_active);
    if (day.name == m_tableName) {
        return;
    }
    m_table.records = std::move(day.table.records);
    m_tableName = day.name;
    m_scheduler.tableChanged();
    m_state.refreshPending = true;
    qCInfo(logSchedule, "%s uses the timetable \"%s\"", qUtf8Printable(date.toString(Qt::ISODate)),
           qUtf8Printable(m_tableName));
    emit tableChanged();
    emit notice(QStringLiteral("今天使用作息表“%1”").arg(m_tableName));
}

void Engine::clearTimetable()
{
    m_edges.player.stop();
    m_table.records.clear();
    m_scheduler.tableChanged();
    m_state.running = false;
    emit tableChanged();
    ClearMessageAfterStop();
    emit runningChanged(false);
    ShowRunState(false, false);
}

void Engine::setRunning(bool running)
{
    m_state.running = running;
    m_state.refreshPending = true; // bells passed while stopped: another task is next now
    emit runningChanged(running);
    ShowRunState(running, false);
}

void Engine::setTemporaryPlay(bool on)
{
    m_state.tempPlay = on;
    emit temporaryPlayChanged(on);
    const QDateTime now = m_edges.clock.now();
    if (on) {
        ClearMessage();
        m_state.nextTaskTime = secondsOfDay(now.time()) + 60;
        return;
    }
    // Back to the normal rule on a day off: whatever temporary play started stops.
    const int today = m_calendar.ringWeekday(now.date());
    if (!m_table.empty() && m_table.task(1).weekdays[std::size_t(today)] != 1) {
        m_edges.player.stop();
        m_state.nextTaskTime = 0;
        ShowHoliday(m_calendar.dayOffName(now.date()));
    }
}

void Engine::setTemporaryWeekday(int weekdayIndex)
{
    m_state.tempPlayWeekday = weekdayIndex;
}

void Engine::setTimedShutdown(int secondsOfDay, bool on)
{
    m_state.shutdownTime = secondsOfDay;
    m_state.shutdownOn = on;
}

void Engine::setSignalLead(int seconds)
{
    m_state.signalLeadSeconds = seconds;
}

void Engine::setWeatherPeriod(int seconds)
{
    m_state.weatherPeriodSeconds = seconds;
}

void Engine::playNow(int task)
{
    if (task >= 1 && task <= m_table.size()) {
        m_playback.PlayTask(task, false);
        emit playedNow(task);
    }
}

void Engine::stopPlaying(AfterStop after)
{
    m_edges.player.stop();
    if (after == AfterStop::ClearPlayLine) {
        ClearPlayLine();
    } else {
        ClearMessageAfterStop();
    }
}

template <typename Draw>
void Engine::draw(Draw drawing)
{
    for (StatusPanel* panel : m_panels) {
        drawing(*panel);
    }
}

void Engine::DrawPanelFrame()
{
    draw([](StatusPanel& p) { p.DrawPanelFrame(); });
}

void Engine::ShowRunState(bool running, bool fromLoad)
{
    draw([&](StatusPanel& p) { p.ShowRunState(running, fromLoad); });
}

void Engine::ShowBanner()
{
    draw([](StatusPanel& p) { p.ShowBanner(); });
}

void Engine::ShowClock(int secondsOfDay)
{
    draw([&](StatusPanel& p) { p.ShowClock(secondsOfDay); });
}

void Engine::ShowCountdown(int seconds)
{
    draw([&](StatusPanel& p) { p.ShowCountdown(seconds); });
}

void Engine::ShowNextTask(int time, const QString& content)
{
    draw([&](StatusPanel& p) { p.ShowNextTask(time, content); });
    emit nextTaskChanged(time, content);
}

void Engine::ShowAllDone()
{
    draw([](StatusPanel& p) { p.ShowAllDone(); });
    emit nextTaskChanged(0, QString());
}

void Engine::ShowHoliday(const QString& holiday)
{
    draw([&](StatusPanel& p) { p.ShowHoliday(holiday); });
    emit dayOffShown(holiday);
}

void Engine::ShowWeatherSkip(bool noAlternative)
{
    draw([&](StatusPanel& p) { p.ShowWeatherSkip(noAlternative); });
}

void Engine::ClearDayRows()
{
    draw([](StatusPanel& p) { p.ClearDayRows(); });
}

void Engine::ShowPlayState(const QString& text)
{
    draw([&](StatusPanel& p) { p.ShowPlayState(text); });
}

void Engine::ClearPlayLine()
{
    draw([](StatusPanel& p) { p.ClearPlayLine(); });
}

void Engine::ClearMessageAfterStop()
{
    draw([](StatusPanel& p) { p.ClearMessageAfterStop(); });
}

void Engine::ClearMessage()
{
    draw([](StatusPanel& p) { p.ClearMessage(); });
}

void Engine::onTaskSelected(int task)
{
    emit taskSelected(task);
}

void Engine::onTaskFired(int task, int secondOfDay)
{
    const QDateTime now = m_edges.clock.now();
    qCInfo(logSchedule, "Task %d \"%s\" of %s fired at %s", task,
           qUtf8Printable(m_table.task(task).name), qUtf8Printable(FormatClock(secondOfDay)),
           qUtf8Printable(now.toString(QStringLiteral("HH:mm:ss.zzz"))));
    emit taskFired(task, secondOfDay, now);
}

void Engine::onTaskFilesMissing(int task)
{
    emit taskFilesMissing(task);
}

void Engine::onNotice(const QString& text)
{
    emit notice(text);
}

void Engine::onRunImage(int image)
{
    emit runImageChanged(image);
}

void Engine::onTemporaryPlayEnded()
{
    emit temporaryPlayChanged(false);
}

void Engine::onBellsMissed(const QList<MissedBell>& bells)
{
    for (const MissedBell& bell : bells) {
        qCWarning(logSchedule, "Missed task %d \"%s\" of %s: the clock jumped or the program "
                               "could not run",
                  bell.task, qUtf8Printable(bell.caption),
                  qUtf8Printable(FormatClock(bell.secondOfDay)));
    }
    emit bellsMissed(bells);
}

void Engine::onSkipped(int task, int secondOfDay, const QString& reason)
{
    qCInfo(logSchedule, "Task %d \"%s\" of %s skipped: %s", task,
           qUtf8Printable(m_table.task(task).name), qUtf8Printable(FormatClock(secondOfDay)),
           qUtf8Printable(reason));
    emit taskSkipped(task, secondOfDay, reason);
}

void Engine::onDayBegan(const QDate& date)
{
    useDayTimetable(date);
    emit dayBegan(date);
}

// Told like a missing file: the row goes grey when the item belongs to the task now playing
// (the song desk plays through the same player), and the user reads the player's reason.
void Engine::onPlayFailed(const QString& item, const QString& reason)
{
    if (m_session.task > 0 && m_session.task <= m_table.size() && m_session.queue.contains(item)) {
        emit taskFilesMissing(m_session.task);
    }
    // A missing file has been told already, before it was tried.
    if (QFileInfo::exists(item)) {
        emit notice(QStringLiteral("无法播放文件：") + item + QStringLiteral("\r\n") + reason);
    }
    emit playFailed(item, reason); // the player has logged it
}

} // namespace quorlin
