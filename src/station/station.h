#pragma once

#include "core/atomic_file.h"
#include "core/settings_model.h"
#include "core/zones.h"
#include "emergency_broadcast.h"
#include "holiday_watch.h"
#include "live_announcement.h"
#include "spoken_notices.h"
#include "schedule/engine.h"
#include "schedule/half_second_timer.h"
#include "schedule/media_player.h"
#include "schedule/sound_router.h"
#include "services/speakers/snapcast_status.h"
#include "services/weather/place_codes.h"
#include "services/weather/weather_service.h"
#include "services/web/web_host.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorlin {

class ConfigurationWatcher;
class ControlServer;
class SpeakerLinks;
class HistoryRecorder;
class HistoryStore;
class WebService;

// What both programs build around the engine, in one place: the settings, the weather, the
// history, the statutory holidays, the watch on the settings and timetable files with their
// reloads, the office web page and the tick. The windows and the console only show what it
// tells through its signals and command it; they never apply a setting themselves.
class Station : public QObject, public WebHost
{
    Q_OBJECT

public:
    // The one thing the programs do differently. The window animates its status panel every
    // half second and loads the configuration on a worker thread so that it paints at once; the
    // headless program wakes only for the half seconds the engine counts, and has loaded before
    // it prints its first lines.
    enum class Mode { Desktop, Headless };

    // The machine's edges are built by the program (tests hand in fakes); the player and the
    // pre-bell signal's voice are the sound router's.
    Station(const QString& programDir, const Clock& clock, MediaPlayer& player, Power& power,
            Beeper& beeper, Mode mode, QObject* parent = nullptr);
    ~Station() override;

    // Makes a zone's player on its output: a sound output ("" = the default one) or the zone's
    // networked speakers.
    using PlayerMaker = std::function<std::unique_ptr<MediaPlayer>(const Zone& zone)>;
    // Each of the school's zones gets a player of its own on its output, so that requests for
    // different zones play at once; without zones the one player plays everything. Returns what
    // the caretaker is told: the zones and their outputs, "" when there are none.
    QString setUpZones(PlayerMaker makePlayer);
    // Keeps the school's new zones and plays on them from now on (what plays stops); the zones
    // stay as they were when they cannot be written, and the reason is returned.
    WriteResult changeZones(const std::vector<Zone>& zones, const SpeakerServer& server);
    SpeakerServer speakerServer() const { return readSpeakerServer(m_programDir); }
    // The zones set up; none for a school with the one output. The office page shows them too.
    const std::vector<Zone>& zones() const override { return m_zones; }
    // The networked zones' speaker boxes, as last found; none without networked zones.
    std::vector<ZoneLink> speakerLinks() const override;

    // Opens the history, loads the configuration, starts the watch on the files, the office
    // web page and the tick.
    void start();
    // Stops the tick and what plays, because the program ends.
    void stop();

    // A full load: the engine's settings and timetable, then the views' controls
    // (configurationApplied), the weather's place and the statutory days.
    void applyConfiguration(const LoadedConfiguration& config);
    // The settings file and the active timetable again, whatever the watch saw (SIGHUP).
    void reload();
    // The chosen timetable again after the program's own change of it (an edit, a copy).
    bool reloadTimetable();
    // The school's calendar again from its files, after an edit of it.
    void reloadCalendar();
    // The weather follows the saved county and weather site; a change of either restarts it.
    void followWeatherPlace();

    // Commands the window and the office page give alike. A failed write changes nothing and
    // says why.
    WriteResult chooseTimetable(int index);
    WriteResult chooseTemporaryWeekday(int weekdayIndex); // 0 = Sunday … 6
    // Empties the active timetable's file and the engine's table; the bells go on when the
    // file cannot be written.
    WriteResult clearTimetable();
    // The program wrote the settings file outside the settings model (the password box): no
    // edit from outside.
    void settingsWrittenByProgram();
    void recordPlayedByHand(const QStringList& items);
    void recordSettingChanged(const QString& what);

    // WebHost: the office page takes the same paths as the window's chooser and settings page;
    // its login stands for the password those ask for.
    QStringList timetableNames() const override;
    int activeTimetable() const override;
    QString activateTimetable(int index) override;
    QString setTemporaryWeekday(int weekdayIndex) override;

    const QString& programDir() const { return m_programDir; }
    const Clock& clock() const { return m_clock; }
    Engine& engine() { return m_engine; }
    // Every sound goes through it: the song desk's and the player bar's too.
    SoundRouter& sound() { return m_sound; }
    // Starts and stops the emergency broadcast for the window, the page and the command line.
    EmergencyBroadcast& emergency() { return m_emergency; }
    QString startEmergency(const QString& text, const QString& by) override
    {
        return m_emergency.start({QString(), text}, by);
    }
    void stopEmergency(const QString& by) override { m_emergency.stop(by); }
    // Live announcements from the machine's microphone.
    LiveAnnouncement& live() { return m_live; }
    // Speaks the emergency's text and the timetable's notices: off the engine's thread.
    void setSpeech(const SpeechRenderer& render)
    {
        m_emergency.setSpeech(render);
        m_notices.setSpeech(render);
    }
    QString startLive(const QStringList& zones, const QString& item, const QString& by,
                      std::function<void(const QString& how)> ended) override;
    void stopLive(const QString& by) override;
    SettingsModel& settings() { return m_settings; }
    WeatherService& weather() { return m_weather; }
    // Null before start.
    HistoryStore* history() { return m_history.get(); }

signals:
    // The school's zones changed (the grid shows or hides their column).
    void zonesChanged();
    // A networked zone, or one of its speaker boxes, went or came back.
    void speakersChanged();
    // A line for the caretaker: a balloon in the window, a line on the console.
    void notice(const QString& text);
    // A configuration was applied, at start or after the settings file changed: the views show
    // its values.
    void configurationApplied(const LoadedConfiguration& config);
    // The timetable in use holds bytes that could not be decoded.
    void undecodableTimetable(const QString& name);
    void timetableChosen(int index);
    void temporaryWeekdayChosen(int weekdayIndex);
    // What the caretaker should know about the statutory data; "" when nothing.
    void calendarNotice(const QString& text);

private:
    // What a reload takes in again.
    struct Reload
    {
        bool settings = false;       // with the calendar, which nothing watches
        bool settingsEdited = false; // the watch saw the settings file change
        bool timetable = false;
        int tasksLost = 0;
    };
    void applyReload(Reload what);
    bool applyTimetable(LoadedTimetable loaded, Engine::TableSource source);
    void onSettingChanged(const QString& key);
    void openHistory();
    void startWeb();
    void startControl();

    struct WeatherPlace
    {
        std::optional<County> county;
        QString site;
        bool operator==(const WeatherPlace&) const = default;
    };
    WeatherPlace savedWeatherPlace() const;
    void restartWeather();

    QString m_programDir;
    const Clock& m_clock;
    Mode m_mode;
    SettingsModel m_settings;
    std::optional<WeatherPlace> m_weatherPlace; // none before the first load
    WeatherService m_weather;
    // Gives each zone a player on its output and the router those players.
    QString applyZones(std::vector<Zone> zones);

    PlayerMaker m_makePlayer;
    std::vector<Zone> m_zones;
    std::vector<std::unique_ptr<MediaPlayer>> m_zonePlayers; // outlive the router that uses them
    SoundRouter m_sound;
    std::unique_ptr<SpeakerLinks> m_speakers; // none without networked zones
    Engine m_engine;
    EmergencyBroadcast m_emergency;
    LiveAnnouncement m_live;
    SpokenNotices m_notices;
    std::function<void(const QString&)> m_pageLiveEnded; // set while the page speaks
    HolidayWatch m_holidays;
    HalfSecondTimer m_timer;
    // The timetable chosen (the calendar may put another in use for a day); its file is watched.
    QString m_chosenName;
    QString m_chosenPath;
    std::unique_ptr<ConfigurationWatcher> m_watcher;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<HistoryRecorder> m_recorder;
    std::unique_ptr<WebService> m_web;
    std::unique_ptr<ControlServer> m_control;
};

} // namespace quorlin
