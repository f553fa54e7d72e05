#include "engine.h"

#include "clock.h"
#include "media_player.h"
#include "core/clock_text.h"
#include "core/configuration.h"
#include "core/log.h"
#include "core/spoken_notice.h"
#include "sound_router.h"
#include "panel_texts.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <utility>

namespace quorlin {

Engine::Engine(QString programDir, Edges edges, const bool& weatherPermitsPlay,
               QObject* parent)
    : QObject(parent), m_programDir(std::move(programDir)), m_edges(edges),
      m_weatherPermitsPlay(weatherPermitsPlay),
      m_playback(m_programDir, m_table, m_state, m_session, {edges.sound, m_status, *this},
                 *QRandomGenerator::global()),
      m_scheduler(m_table, m_calendar, m_state, m_session, weatherPermitsPlay,
                  {edges.clock, m_status, *this, edges.sound, *this, edges.power, edges.weather})
{
    SoundRouter& sound = m_edges.sound;
    connect(&sound, &SoundRouter::sounded, this, &Engine::onSounded);
    connect(&sound, &SoundRouter::ended, this, &Engine::endRing);
    connect(&sound, &SoundRouter::ended, this, [this] { m_playback.onRequestEnded(); });
    connect(&sound, &SoundRouter::playStateChanged, this, [this](RequestId request, int state) {
        m_playback.OnPlayStateChange(request, state);
        emit playStateChanged(state);
    });
    connect(&sound, &SoundRouter::itemFailed, this, &Engine::onPlayFailed);
    connect(&sound, &SoundRouter::outputLost, this, &Engine::onOutputLost);
    connect(&m_status, &StatusModel::lineChanged, this,
            [this](StatusModel::Line line, const QString& detail) {
                if (line == StatusModel::Line::DayOff) {
                    emit dayOffShown(detail);
                }
            });
}

Engine::~Engine() = default;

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
    if (!(config.calendar == m_calendar)) { // the same days again arm nothing anew
        setCalendar(config.calendar);
    }
}

bool Engine::applyTimetable(LoadedTimetable loaded, TableSource source)
{
    const bool hadTasks = !m_table.empty();
    LoadedTimetable today =
        loaded.fileExists
            ? loadDayTimetable(m_programDir, m_calendar, m_edges.clock.now().date(), loaded)
            : loaded;
    if (!today.fileExists) {
        today.table.records.clear();
    }
    const bool sameFile = loaded.fileExists == m_active.fileExists;
    m_active = std::move(loaded);
    if (sameFile && today.name == m_tableName && today.table.records == m_table.records) {
        return false; // the same tasks: nothing stops, nothing is drawn or armed again
    }
    // A task playing now plays on when the new table holds it as it was, its request the same,
    // under its new number; the others stop.
    std::vector<RequestId> gone;
    for (Ring& ring : m_rings) {
        const Task& playing = m_table.task(ring.task);
        const auto found =
            std::find_if(today.table.records.begin(), today.table.records.end(),
                         [&playing](const TimetableRecord& r) { return r.task == playing; });
        if (found == today.table.records.end()) {
            gone.push_back(ring.request);
        } else {
            ring.task = int(found - today.table.records.begin()) + 1;
        }
    }
    for (const RequestId request : gone) {
        m_edges.sound.stop(request, QStringLiteral("作息表重新载入"));
    }
    m_table.records = std::move(today.table.records);
    m_status.setRingingTask(ringingTask());
    m_tableName = today.name;
    tableReplaced();
    m_state.nextTaskTime = 0;
    m_state.nextTaskContent.clear();
    m_state.refreshPending = true;
    emit tableChanged();
    m_status.clearDay(); // the next bell is found again
    if (!m_active.fileExists) {
        return true; // scheduling stays as it was
    }
    const bool keepChoice = source == TableSource::OutsideEdit && hadTasks && !m_table.empty();
    setRunningState(keepChoice ? m_state.running : !m_table.empty());
    return true;
}

void Engine::setRunningState(bool running)
{
    if (std::exchange(m_state.running, running) != running) {
        emit runningChanged(running);
    }
    m_status.setRunning(running);
    if (!running) {
        m_status.clearDay(); // no bell to count down to; found again when it runs
    }
}

void Engine::setCalendar(DayCalendar calendar)
{
    m_calendar = std::move(calendar);
    dropArmedBell(); // the next bell may be another one now
    useDayTimetable(m_edges.clock.now().date());
    m_state.holidayShown = false;
    m_state.refreshPending = true;
    m_status.clearDay(); // a day off may have become a school day
    emit calendarChanged();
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
    tableReplaced();
    m_state.refreshPending = true;
    qCInfo(logSchedule, "%s uses the timetable \"%s\"", qUtf8Printable(date.toString(Qt::ISODate)),
           qUtf8Printable(m_tableName));
    emit tableChanged();
    emit notice(QStringLiteral("今天使用作息表“%1”").arg(m_tableName));
}

void Engine::clearTimetable()
{
    stopRings(QStringLiteral("作息表被清空"));
    m_table.records.clear();
    tableReplaced();
    m_state.nextTaskTime = 0;
    m_state.nextTaskContent.clear();
    emit tableChanged();
    m_status.clearDay(); // no next bell to count down to
    setRunningState(false);
}

void Engine::setRunning(bool running)
{
    m_state.refreshPending = true; // bells passed while stopped: another task is next now
    setRunningState(running);
}

void Engine::setTemporaryPlay(bool on)
{
    m_state.tempPlay = on;
    emit temporaryPlayChanged(on);
    const QDateTime now = m_edges.clock.now();
    if (on) {
        m_status.setLine(StatusModel::Line::None);
        m_state.nextTaskTime = secondsOfDay(now.time()) + 60;
        return;
    }
    // Back to the normal rule on a day off: whatever temporary play started stops.
    if (m_table.isDayOff(m_calendar.ringWeekday(now.date()))) {
        stopRings(QStringLiteral("临时播放结束"));
        m_state.nextTaskTime = 0;
        m_status.showDayOff(m_calendar.dayOffName(now.date()));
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

QString Engine::playNow(int task, SoundSource from, const std::optional<QStringList>& zones)
{
    if (task < 1 || task > m_table.size()) {
        return {};
    }
    const QString held = heldFor(task, from, zones);
    if (!held.isEmpty()) {
        qCInfo(logSchedule, "Task %d is not played by hand: %s", task, qUtf8Printable(held));
        return held;
    }
    playTask(task, false, from, QDateTime(), zones);
    emit playedNow(task);
    return {};
}

void Engine::stopPlaying()
{
    m_edges.sound.stopAll(QStringLiteral("停止按钮"), SoundSource::Bell);
    if (!m_state.emergency) {
        m_status.setLine(StatusModel::Line::None);
    }
}

QString Engine::heldFor(int task, SoundSource source,
                        const std::optional<QStringList>& zones) const
{
    return m_state.emergency
               ? heldBy(SoundSource::Emergency)
               : m_edges.sound.refusal(source, zones.value_or(m_table.task(task).zones));
}

void Engine::startEmergency(const QStringList& items, const QString& by)
{
    m_emergencyItems = items;
    const bool wasOn = std::exchange(m_state.emergency, true);
    dropArmedBell(); // no bell is made ready while it holds the zones
    m_status.setEmergency(true, {}); // a new sound: what failed before is told again if it fails
    soundEmergency();
    if (!wasOn) {
        qCWarning(logSchedule).noquote() << "Emergency broadcast started by" << by;
        emit emergencyStarted(by);
    }
}

void Engine::soundEmergency()
{
    if (m_emergencyRequest != 0) {
        const RequestId old = std::exchange(m_emergencyRequest, 0);
        m_edges.sound.stop(old, replacedBy(SoundSource::Emergency));
    }
    m_emergencyRequest = m_edges.sound.play(
        {SoundSource::Emergency, m_emergencyItems, MediaPlayer::kUntilStopped, {}, {}});
    if (m_emergencyRequest == 0) {
        emergencyEnded({PlayEnd::How::Failed, {}});
    }
}

void Engine::stopEmergency(const QString& by)
{
    if (!m_state.emergency) {
        return;
    }
    m_state.emergency = false;
    m_edges.sound.stop(std::exchange(m_emergencyRequest, 0), by);
    m_emergencyItems.clear();
    m_status.setEmergency(false, {});
    m_status.setLine(StatusModel::Line::None);
    m_state.refreshPending = true; // the bells it held are behind: find the next one
    qCWarning(logSchedule).noquote() << "Emergency broadcast stopped by" << by;
    emit emergencyStopped(by);
}

void Engine::emergencyEnded(const PlayEnd& end)
{
    m_emergencyRequest = 0;
    if (!m_state.emergency) {
        return;
    }
    if (end.how == PlayEnd::How::Stopped) {
        // Its players were replaced (the zones changed): it goes on on the new ones.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_state.emergency && m_emergencyRequest == 0) {
                    soundEmergency();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    if (!m_status.emergencyProblem().isEmpty()) {
        return; // its failure has been told
    }
    const QString reason = QStringLiteral("紧急广播无法播放：没有可播放的警报声音");
    qCCritical(logSchedule).noquote() << reason;
    m_status.setEmergency(true, reason);
    emit emergencyFailed(reason);
}

void Engine::tick()
{
    m_scheduler.SchedulerTick();
    armNextBell(lastTick());
}

// The next bell's playlist is made ready in the player a little ahead of its second, so that at
// the second only an unpause remains. Whatever changes the next bell (an edit, a reload, a day
// off, scheduling stopped) changes or drops what is armed.
void Engine::armNextBell(const QDateTime& now)
{
    constexpr int kArmAheadSeconds = 2;
    const int next = m_state.nextTaskTime;
    const int until = next - secondsOfDay(now.time());
    std::optional<std::pair<QDate, int>> bell;
    if (m_state.running && !m_state.emergency && next > 0 && until > 0 &&
        until <= kArmAheadSeconds) {
        bell = std::pair(now.date(), next);
    }
    if (bell == m_armedFor) {
        return;
    }
    m_armedFor = bell;
    const std::vector<int> due = bell ? ringingTasks(bell->first, bell->second)
                                      : std::vector<int>();
    if (due.empty()) {
        m_playback.disarm();
        emit bellArmed(QDateTime());
        return;
    }
    std::vector<TaskPlayback::Armed> armed;
    for (const int task : due) {
        armed.push_back({task, m_table.task(task).weatherRule == 1 && !m_weatherPermitsPlay});
    }
    const QDateTime second(bell->first, QTime(0, 0).addSecs(bell->second));
    m_playback.arm(armed, second.toMSecsSinceEpoch());
    emit bellArmed(second);
}

// What was armed belongs to the old table, whose task numbers may mean other tasks now.
void Engine::tableReplaced()
{
    m_scheduler.tableChanged();
    dropArmedBell();
}

void Engine::dropArmedBell()
{
    m_armedFor.reset();
    m_playback.disarm();
    emit bellArmed(QDateTime());
}

void Engine::stopAtExit()
{
    m_state.emergency = false; // nothing plays on after the program
    m_edges.sound.stopAll(QStringLiteral("程序退出"), SoundSource::Emergency);
}

void Engine::PlayTask(int taskIndex, bool useRainList)
{
    // A task that only speaks notices ranks below the bells.
    const Task& task = m_table.task(taskIndex);
    const SoundSource source =
        speaksOnly(m_programDir, useRainList ? task.rainPaths : task.paths) ? SoundSource::Notice
                                                                            : SoundSource::Bell;
    // A bell due while a higher sound holds all its zones is skipped, and says why.
    if (const QString held = heldFor(taskIndex, source, std::nullopt); !held.isEmpty()) {
        onSkipped(taskIndex, secondsOfDay(m_firedDue.time()), {SkipReason::Kind::Held, held, 0});
        return;
    }
    playTask(taskIndex, useRainList, source, m_firedDue, std::nullopt);
}

void Engine::playTask(int task, bool useRainList, SoundSource source, const QDateTime& due,
                      const std::optional<QStringList>& zones)
{
    const RequestId request = m_playback.play(task, useRainList, source, due, zones);
    // Nothing to play (a weather skip without a rain list): nothing to follow. A request that
    // failed at once has ended already.
    if (m_edges.sound.plays(request)) {
        m_rings.push_back({request, task, due, useRainList});
    }
    m_status.setRingingTask(ringingTask());
}

void Engine::stopRings(const QString& why)
{
    for (const Ring& ring : std::vector<Ring>(m_rings)) {
        m_edges.sound.stop(ring.request, why);
    }
}

const Engine::Ring* Engine::ringOf(RequestId request) const
{
    const auto found = std::find_if(m_rings.begin(), m_rings.end(),
                                    [request](const Ring& r) { return r.request == request; });
    return request == 0 || found == m_rings.end() ? nullptr : &*found;
}

void Engine::endRing(RequestId request, const PlayEnd& end)
{
    if (request != 0 && request == m_emergencyRequest) {
        emergencyEnded(end);
        return;
    }
    std::erase_if(m_session.limits, [request](const auto& limit) { return limit.request == request; });
    const Ring* ended = ringOf(request);
    if (!ended) {
        return; // the song desk's playing
    }
    const Ring ring = *ended;
    std::erase_if(m_rings, [request](const Ring& r) { return r.request == request; });
    m_status.setRingingTask(ringingTask());
    // A playlist that never sounded has told its failures already; it did not "finish".
    if (end.how == PlayEnd::How::Failed) {
        return;
    }
    emit ringEnded(ring.task, end.how == PlayEnd::How::Stopped ? end.by : QString());
}

void Engine::onSounded(RequestId request, const QString& zone)
{
    // The router tells a request's first sound once in each zone.
    const Ring* ring = ringOf(request);
    if (ring && ring->due.isValid()) {
        const int lateness = int(ring->due.msecsTo(m_edges.clock.now()));
        qCInfo(logSchedule, "Task %d sounded %d ms after its second%s", ring->task, lateness,
               qUtf8Printable(zone.isEmpty() ? QString() : QStringLiteral(" in ") + zone));
        emit bellRang(ring->task, ring->due, lateness, ring->rainList, m_edges.sound.lostOutput(),
                      zone);
    }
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
    m_firedDue = QDateTime(now.date(), QTime(0, 0).addSecs(secondOfDay));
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
        qCWarning(logSchedule, "Missed task %d \"%s\" of %s %s: the clock jumped or the program "
                               "could not run",
                  bell.task, qUtf8Printable(bell.caption),
                  qUtf8Printable(bell.date.toString(Qt::ISODate)),
                  qUtf8Printable(FormatClock(bell.secondOfDay)));
    }
    emit bellsMissed(bells);
}

void Engine::onSkipped(int task, int secondOfDay, const SkipReason& reason)
{
    qCInfo(logSchedule, "Task %d \"%s\" of %s skipped: %s", task,
           qUtf8Printable(m_table.task(task).name), qUtf8Printable(FormatClock(secondOfDay)),
           qUtf8Printable(reason.text()));
    emit taskSkipped(task, secondOfDay, reason);
}

void Engine::onPlayLimitReached(RequestId request)
{
    m_edges.sound.stop(request, QStringLiteral("播放时长已到"));
}

void Engine::onDayBegan(const QDate& date)
{
    useDayTimetable(date);
    emit dayBegan(date);
}

// Told like a missing file: the row goes grey when the item belongs to the task followed, and
// the user reads the player's reason.
void Engine::onPlayFailed(RequestId request, const QString& item, const QString& reason,
                          const QString& zone)
{
    if (request != 0 && request == m_emergencyRequest) {
        // Loudly: the school must know at once that the alarm is not heard.
        const QString why = QStringLiteral("紧急广播无法播放：%1 %2").arg(item, reason);
        qCCritical(logSchedule).noquote() << why;
        m_status.setEmergency(true, why);
        emit emergencyFailed(why);
        return;
    }
    const Ring* ring = ringOf(request);
    const int task = ring ? ring->task : 0;
    if (task != 0 && !item.isEmpty()) {
        emit taskFilesMissing(task);
    }
    // A missing file has been told already, before it was tried.
    const QString where = zone.isEmpty() ? QString() : QStringLiteral("分区“%1”").arg(zone);
    if (QFileInfo::exists(item)) {
        emit notice(where + QStringLiteral("无法播放文件：") + item + QStringLiteral("\r\n") +
                    reason);
    } else if (item.isEmpty()) {
        // Not about a file: a zone the school does not have, or one that cannot sound now.
        qCWarning(logSchedule).noquote() << reason;
        emit notice(reason);
    }
    emit playFailed(task, item, reason, zone); // the player has logged it
}

void Engine::onOutputLost(const QString& output)
{
    emit notice(outputLostText(output));
}

} // namespace quorlin
