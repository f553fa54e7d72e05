/*
 * Joins the engine, the sound, the settings and the services into one running program and carries
 * changes between them. The constructor only connects; start() opens the history and the control
 * server, loads the configuration, then brings up the web service and the timer. Later changes
 * come in through the settings model, the file watcher or the choose methods, and end in the
 * engine. The program's own writes are remembered in the watcher, so that they are not loaded
 * again as edits from outside.
 */
#include "station.h"

#include "core/configuration_watcher.h"
#include "core/log.h"
#include "core/settings_keys.h"
#include "core/timetable_file.h"
#include "core/timetable_names.h"
#include "schedule/clock.h"
#include "schedule/panel_texts.h"
#include "services/history/history_recorder.h"
#include "speaker_links.h"
#include "services/control/control_server.h"
#include "services/history/history_store.h"
#include "services/web/web_service.h"

#include <utility>

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace quorlin {

Station::Station(const QString& programDir, const Clock& clock, MediaPlayer& player, Power& power,
                 Beeper& beeper, Mode mode, QObject* parent)
    : QObject(parent), m_programDir(programDir), m_clock(clock), m_mode(mode),
      m_settings(programDir),
      // The weather reads the settings as they are at each refresh.
      m_weather(
          [this] {
              const SettingsValues now = m_settings.values();
              // Before a configuration is applied there is no place yet, and the county's name
              // goes out empty.
              const auto county = m_weatherPlace ? m_weatherPlace->county : std::nullopt;
              return WeatherService::Inputs{now.weatherUpdate, now.noPlayWeather,
                                            county ? county->name : QString(),
                                            m_settings.weatherSite()};
          }),
      m_sound(player, beeper),
      m_engine(programDir, {clock, m_sound, power, m_weather}, m_weather.weatherPermitsPlay()),
      m_emergency(programDir, m_engine),
      m_live(programDir, m_sound, clock, [this] { return m_settings.microphone(); }),
      m_notices(programDir),
      m_holidays(programDir, m_engine, m_settings, clock),
      m_timer(clock, [this] { m_engine.tick(); })
{
    if (mode == Mode::Headless) {
        // Without a window nothing needs the half seconds while no play limit or refresh
        // counts them.
        m_timer.setHalfSecondsNeeded([this] { return m_engine.countsHalfSeconds(); });
    }
    // The engine names the second of the next bell, and the timer is set to it directly.
    connect(&m_engine, &Engine::bellArmed, &m_timer, &HalfSecondTimer::setExactSecond);
    connect(&m_engine, &Engine::notice, this, &Station::notice);
    connect(&m_engine, &Engine::emergencyFailed, this, &Station::notice);
    connect(&m_emergency, &EmergencyBroadcast::notice, this, &Station::notice);
    connect(&m_live, &LiveAnnouncement::failed, this, &Station::notice);
    connect(&m_notices, &SpokenNotices::notice, this, &Station::notice);
    // Spoken ahead: every notice when a table comes in, and a bell's own again when it is made
    // ready (its file may have gone since).
    connect(&m_engine, &Engine::tableChanged, this, [this] {
        for (const TimetableRecord& record : m_engine.table().records) {
            m_notices.speakAhead(record.task);
        }
    });
    connect(&m_engine, &Engine::bellArmed, this, [this](const QDateTime& second) {
        // An invalid time names no bell. A valid one is looked up by its second of the day:
        // 08:00:00 is 28800000 ms, so 28800.
        if (second.isValid()) {
            for (const int task :
                 m_engine.ringingTasks(second.date(), second.time().msecsSinceStartOfDay() / 1000)) {
                m_notices.speakAhead(m_engine.table().task(task));
            }
        }
    });
    connect(&m_live, &LiveAnnouncement::started, this,
            [this](const QString& by, const QStringList& zones) {
                if (m_recorder) {
                    m_recorder->recordEvent(HistoryKind::LiveStarted,
                                            by + QStringLiteral("，") + zonesCaption(zones));
                }
            });
    connect(&m_live, &LiveAnnouncement::ended, this,
            [this](const QString& by, int seconds, const QString& how) {
                // The callback is taken out before it is called, so it runs once, and one that
                // starts a new announcement does not have its new callback wiped. It is empty when
                // the announcement was not started through startLive().
                if (auto told = std::exchange(m_pageLiveEnded, nullptr)) {
                    told(how);
                }
                if (m_recorder) {
                    m_recorder->recordEvent(
                        HistoryKind::LiveEnded,
                        QStringLiteral("%1，%2 秒").arg(by).arg(seconds) +
                            (how.isEmpty() ? QString() : QStringLiteral("，") + how));
                }
            });
    connect(&m_holidays, &HolidayWatch::told, this, &Station::notice);
    connect(&m_holidays, &HolidayWatch::noticeChecked, this, &Station::calendarNotice);
    connect(&m_settings, &SettingsModel::changed, this, &Station::onSettingChanged);
}

Station::~Station() = default;

// Starts an announcement for the page and keeps `ended` to tell the page when it is over. The kept
// callback also marks the announcement as the page's own, which is what stopLive() goes by.
QString Station::startLive(const QStringList& zones, const QString& item, const QString& by,
                           std::function<void(const QString& how)> ended)
{
    const QString refused = m_live.start(zones, by, item);
    // A refusal must not touch the callback: it may belong to the announcement still running.
    if (refused.isEmpty()) {
        m_pageLiveEnded = std::move(ended);
    }
    return refused;
}

void Station::stopLive(const QString& by)
{
    // Only the page's own: one the window started since is not the page's to stop.
    if (m_pageLiveEnded) {
        m_live.stop(by);
    }
}

QString Station::setUpZones(PlayerMaker makePlayer)
{
    // Kept because changeZones() makes new players with it later.
    m_makePlayer = std::move(makePlayer);
    return applyZones(readZones(m_programDir));
}

WriteResult Station::changeZones(const std::vector<Zone>& zones, const SpeakerServer& server)
{
    // Written first: if that fails the old zones play on, and applyZones() reads the speaker
    // server back from the files.
    if (WriteResult written = writeZones(m_programDir, zones, server); !written.ok()) {
        return written;
    }
    settingsWrittenByProgram(); // not an edit from outside
    const QString told = applyZones(zones);
    qCInfo(logCore).noquote() << (told.isEmpty() ? QStringLiteral("分区已取消，只用一个声音输出")
                                                 : told);
    emit zonesChanged();
    return {};
}

// Replaces the zones' players and, for the networked ones, their links. The order matters
// throughout: the old links go first, then the router changes over, then the old players are
// destroyed, and the new links come last. Returns a line naming the zones, or "" when there are
// none.
QString Station::applyZones(std::vector<Zone> zones)
{
    // The destructor of the links still calls the old players, so it has to run while
    // m_zonePlayers holds them.
    m_speakers.reset();
    std::vector<std::unique_ptr<MediaPlayer>> made;
    std::vector<ZonePlayer> players;
    std::vector<SpeakerLinks::Fed> fed;
    QStringList told;
    for (const Zone& zone : zones) {
        made.push_back(m_makePlayer(zone));
        // The router gets plain pointers; moving `made` into m_zonePlayers below moves the owners
        // and not the players, so the pointers stay valid.
        players.push_back({zone.name, made.back().get()});
        // A player that can be fed a stream is what makes a zone networked here; the zone's output
        // text is not looked at.
        if (auto* networked = dynamic_cast<StreamFed*>(made.back().get())) {
            fed.push_back({zone.name, networked});
        }
        told.append(QStringLiteral("%1（%2）")
                        .arg(zone.name, zone.output.isEmpty() ? QStringLiteral("系统默认输出")
                                                              : zone.output));
    }
    m_sound.setZones(players);
    // The router has let go of the old players: they can go.
    m_zonePlayers = std::move(made);
    // After setZones(), because the constructor of SpeakerLinks reports faults to the router for
    // the new zones.
    if (!fed.empty()) {
        m_speakers = std::make_unique<SpeakerLinks>(readSpeakerServer(m_programDir), zones,
                                                    std::move(fed), m_sound);
        connect(m_speakers.get(), &SpeakerLinks::notice, this, &Station::notice);
        connect(m_speakers.get(), &SpeakerLinks::changed, this, &Station::speakersChanged);
    }
    // Moved only now, as the links above are built from `zones`.
    m_zones = std::move(zones);
    return told.isEmpty() ? QString() : QStringLiteral("分区：") + told.join(u'、');
}

std::vector<ZoneLink> Station::speakerLinks() const
{
    return m_speakers ? m_speakers->links() : std::vector<ZoneLink>();
}

// Brings the station up, once the zones are set as wanted. The history comes first, since the
// recorder and the web service hold on to it, and the control server does not wait for the
// configuration to load.
void Station::start()
{
    openHistory();
    startControl();
    // Files edited while running (by hand, copied from a share) are loaded again.
    m_watcher = std::make_unique<ConfigurationWatcher>(m_programDir, nullptr);
    connect(m_watcher.get(), &ConfigurationWatcher::settingsChanged, this,
            [this] { applyReload({.settings = true, .settingsEdited = true}); });
    connect(m_watcher.get(), &ConfigurationWatcher::timetableChanged, this,
            [this](int tasksLost) { applyReload({.timetable = true, .tasksLost = tasksLost}); });
    // With a window the files are read on a worker, so the window is not held up, and the result
    // is applied back on this thread. The web service and the timer then start before it is there;
    // headless, the configuration is applied first.
    if (m_mode == Mode::Desktop) {
        auto* loading = new QFutureWatcher<LoadedConfiguration>(this);
        connect(loading, &QFutureWatcher<LoadedConfiguration>::finished, this, [this, loading] {
            applyConfiguration(loading->result());
            loading->deleteLater();
        });
        loading->setFuture(QtConcurrent::run(&LoadConfiguration, m_programDir));
    } else {
        applyConfiguration(LoadConfiguration(m_programDir));
    }
    startWeb();
    m_timer.start();
}

// A fire panel's relay or a building's management system reaches the engine through it.
void Station::startControl()
{
    // Answers carry whether the request succeeded and the words to show. Stopping something that
    // is not on counts as success, so a repeated stop does no harm.
    const QString by = QStringLiteral("命令行");
    m_control = std::make_unique<ControlServer>(
        m_programDir, [this, by](const ControlRequest& request) -> ControlReply {
            if (const auto* start = std::get_if<EmergencyStart>(&request)) {
                const QString why = m_emergency.start({start->file, start->text}, by);
                return {why.isEmpty(), why.isEmpty() ? QStringLiteral("紧急广播已开始") : why};
            }
            if (const auto* live = std::get_if<LiveStart>(&request)) {
                const QString why = m_live.start(live->zones, by);
                return {why.isEmpty(), why.isEmpty() ? QStringLiteral("开始讲话") : why};
            }
            if (std::holds_alternative<LiveStop>(request)) {
                // Asked before stop(), which may already end the announcement. Unlike stopLive(),
                // this ends an announcement whoever started it.
                const bool speaking = m_live.speaking();
                m_live.stop(by);
                return {true, speaking ? QStringLiteral("讲话结束") : QStringLiteral("现在没有人讲话")};
            }
            // The other requests have returned above, so what is left is handled as the stop of
            // the emergency.
            if (!m_engine.emergency()) {
                return {true, QStringLiteral("现在没有紧急广播")};
            }
            m_emergency.stop(by);
            return {true, QStringLiteral("紧急广播已停止")};
        });
}

void Station::stop()
{
    // The timer goes first, so that no tick reaches the engine after its stop.
    m_timer.stop();
    m_engine.stopAtExit();
}

void Station::openHistory()
{
    m_history = std::make_unique<HistoryStore>(m_programDir);
    // The recorder keeps to the store made just above, so the two are made in this order.
    m_recorder = std::make_unique<HistoryRecorder>(m_engine, *m_history, m_clock);
    connect(m_history.get(), &HistoryStore::writeFailed, this, [this](const QString& why) {
        emit notice(QStringLiteral("播放记录无法写入：") + why);
    });
    connect(m_history.get(), &HistoryStore::writeRecovered, this,
            [this] { emit notice(QStringLiteral("播放记录又能写入了")); });
    connect(m_recorder.get(), &HistoryRecorder::missedWhileNotRunning, this,
            [this](const QList<MissedBell>& bells) { emit notice(missedWhileNotRunningText(bells)); });
}

void Station::startWeb()
{
    // Needs m_history, so openHistory() must have run.
    m_web = std::make_unique<WebService>(m_engine, *this, m_clock, *m_history, m_programDir);
    connect(&m_weather, &WeatherService::weatherFound, m_web.get(), &WebService::setWeather);
    // Headless, the holidays were already checked before this service existed, so the notice is
    // handed over once; later ones come by the signal.
    m_web->setCalendarNotice(m_holidays.notice());
    connect(&m_holidays, &HolidayWatch::noticeChecked, m_web.get(),
            &WebService::setCalendarNotice);
    connect(m_web.get(), &WebService::started, this, [this](const QString& line) {
        if (!line.isEmpty()) {
            emit notice(line);
        }
    });
    m_web->start();
}

// Applies the first configuration: the settings, then the timetable, then the views by signal. The
// weather and the holidays follow once the engine has both.
void Station::applyConfiguration(const LoadedConfiguration& config)
{
    m_engine.applySettings(config);
    applyTimetable(config.timetable, Engine::TableSource::Load);
    emit configurationApplied(config);
    if (m_watcher) {
        m_watcher->rememberSettings(); // what the views wrote back of what they show
    }
    m_weatherPlace = savedWeatherPlace();
    // Without a timetable file or a county the weather is not restarted here; a later change of
    // place does it through followWeatherPlace().
    if (config.timetable.fileExists && m_weatherPlace->county) {
        restartWeather();
    }
    m_holidays.check();
}

void Station::reload()
{
    applyReload({.settings = true, .timetable = true});
}

// What changed is applied; the same tasks and days again change nothing, so a bell playing plays
// on. A timetable that changes here was edited or chosen outside the program: whether scheduling
// runs stays as the caretaker left it.
void Station::applyReload(Reload what)
{
    // Everything is read again even when one part changed, because the settings decide which
    // timetable is in use.
    const LoadedConfiguration fresh = LoadConfiguration(m_programDir);
    if (what.settings) {
        // The watcher has already found an edit when settingsEdited is set; a reload by hand has
        // to compare for itself, so that an unchanged file is not recorded as edited.
        if (what.settingsEdited || (m_watcher && m_watcher->settingsDiffer())) {
            recordSettingChanged(QStringLiteral("设置文件在别处被修改，已重新载入"));
        }
        m_engine.applySettings(fresh);
            emit configurationApplied(fresh);
        // After configurationApplied, so that what the views write back in answer is remembered
        // too.
        if (m_watcher) {
            m_watcher->rememberSettings();
        }
        followWeatherPlace();
        emit notice(QStringLiteral("设置已重新载入"));
    }
    // Settings that now select another file bring in its timetable even when only settings were to
    // be reloaded. With the same path and no timetable change, the table is left alone. The notice
    // is sent only if applyTimetable() returns true.
    if ((what.timetable || fresh.timetable.path != m_chosenPath) &&
        applyTimetable(fresh.timetable, Engine::TableSource::OutsideEdit)) {
        emit notice(timetableReloadedText(what.tasksLost));
    }
}

// The one way a loaded timetable reaches the engine. It notes the name and path for later reloads,
// and tells the watcher which file is now in use. Returns the engine's answer, which callers use
// to decide whether to tell the caretaker.
bool Station::applyTimetable(LoadedTimetable loaded, Engine::TableSource source)
{
    if (loaded.hadInvalidBytes) {
        emit undecodableTimetable(loaded.name);
    }
    // Copied before the move at the end, which may leave `loaded` empty.
    m_chosenName = loaded.name;
    m_chosenPath = loaded.path;
    if (m_watcher) {
        m_watcher->rememberTimetable(loaded.path);
    }
    return m_engine.applyTimetable(std::move(loaded), source);
}

bool Station::reloadTimetable()
{
    // Reads the chosen name again as a load, not as an edit from outside.
    return applyTimetable(loadTimetable(m_programDir, m_chosenName), Engine::TableSource::Load);
}

void Station::reloadCalendar()
{
    m_holidays.reloadCalendar();
}

// The county and the weather site together, so that a change of either counts as a new place.
Station::WeatherPlace Station::savedWeatherPlace() const
{
    const SettingsValues saved = m_settings.values();
    return {savedCounty(readPlaceCodes(m_programDir), saved.province, saved.city, saved.county),
            m_settings.weatherSite()};
}

void Station::followWeatherPlace()
{
    WeatherPlace now = savedWeatherPlace();
    // The first time m_weatherPlace is empty, which equals no place, so the weather is started
    // even without a county.
    if (now == m_weatherPlace) {
        return;
    }
    m_weatherPlace = std::move(now);
    restartWeather();
}

void Station::restartWeather()
{
    // Both callers set m_weatherPlace before this. Without a county no new location is given, only
    // the refresh restarted.
    if (const auto& county = m_weatherPlace->county) {
        m_weather.SetWeatherLocation(county->name, county->code);
    }
    m_weather.RestartWeatherRefresh();
}

// Follows a change made through the settings model. A key without a branch below is only
// remembered and recorded.
void Station::onSettingChanged(const QString& key)
{
    // The program's own writes are neither reloaded as an edit from outside nor unrecorded.
    settingsWrittenByProgram();
    recordSettingChanged(key);
    if (key == keys::WeatherSite) {
        followWeatherPlace();
    } else if (key == keys::WeatherUpdate) {
        // Turning it off needs no call here, since the setting is among the inputs the weather
        // reads.
        if (m_settings.values().weatherUpdate) {
            m_weather.StartWeatherRefresh();
        }
    } else if (key == keys::StatutoryHoliday) {
        // The calendar comes first, so the timetable is loaded against the new days; the check
        // then renews the notice and may fetch a newer file.
        m_holidays.reloadCalendar();
        reloadTimetable();
        m_holidays.check();
    }
}

// Saves the choice, then loads and applies that timetable. If the save fails nothing else happens,
// so the settings and the table in use do not part.
WriteResult Station::chooseTimetable(int index)
{
    const WriteResult written = m_settings.setTimetableIndex(index);
    if (written.ok()) {
        emit timetableChosen(index);
        // An index that selects no name (the window's emptied list) leaves no timetable in use.
        const QString name = timetableNamesFromSettings(m_settings.values()).chooser.value(index);
        LoadedTimetable loaded = loadTimetable(m_programDir, name);
        // Read before the move below takes the timetable away.
        const bool exists = loaded.fileExists;
        if (applyTimetable(std::move(loaded), Engine::TableSource::Load)) {
            // A name without a file is a timetable nobody wrote yet: today rings nothing.
            emit notice(exists ? timetableReloadedText(0)
                               : QStringLiteral("作息表“%1”还没有文件，不会打铃").arg(name));
        }
    }
    return written;
}

// The engine follows only after the choice is saved, so a failed write leaves the day as it was.
WriteResult Station::chooseTemporaryWeekday(int weekdayIndex)
{
    const WriteResult written = m_settings.setTempPlayWeekday(weekdayIndex);
    if (written.ok()) {
        m_engine.setTemporaryWeekday(weekdayIndex);
        emit temporaryWeekdayChosen(weekdayIndex);
    }
    return written;
}

WriteResult Station::clearTimetable()
{
    // Without a path for the table's name there is no file to clear, and only the engine's table
    // is emptied.
    if (const auto path = TimetablePath(m_programDir, m_engine.tableName())) {
        if (const WriteResult cleared = TimetableFile(*path).ClearTimetable(); !cleared.ok()) {
            return cleared; // the file still holds the tasks, so the bells go on
        }
        if (m_watcher) {
            // The cleared file is the program's own write, not an edit to load again.
            m_watcher->rememberTimetable(*path);
        }
    }
    m_engine.clearTimetable();
    return {};
}

void Station::settingsWrittenByProgram()
{
    // There is no watcher until start() makes one, so earlier writes have nothing to be remembered
    // in.
    if (m_watcher) {
        m_watcher->rememberSettings();
    }
}

void Station::recordPlayedByHand(const QStringList& items)
{
    // There is no recorder before openHistory(), and what happens until then is not recorded.
    if (m_recorder) {
        m_recorder->recordPlayedByHand(items);
    }
}

void Station::recordSettingChanged(const QString& what)
{
    if (m_recorder) {
        m_recorder->recordSettingChanged(what);
    }
}

QStringList Station::timetableNames() const
{
    // Worked out from the settings at each call, so a changed list shows without a reload.
    return timetableNamesFromSettings(m_settings.values()).chooser;
}

int Station::activeTimetable() const
{
    return timetableNamesFromSettings(m_settings.values()).chooserIndex;
}

QString Station::activateTimetable(int index)
{
    // The caller gets only the error text of the save; a timetable without a file is told by
    // notice instead.
    return chooseTimetable(index).error;
}

QString Station::setTemporaryWeekday(int weekdayIndex)
{
    return chooseTemporaryWeekday(weekdayIndex).error;
}

} // namespace quorlin
