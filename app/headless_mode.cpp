#include "headless_mode.h"

#include "console_panel.h"
#include "core/clock_text.h"
#include "core/configuration.h"
#include "core/configuration_watcher.h"
#include "core/log.h"
#include "core/media_path.h"
#include "core/settings_model.h"
#include "core/timetable_names.h"
#include "platform/audio_outputs.h"
#include "platform/home_lock.h"
#include "platform/logind_power.h"
#include "platform/mpv_beeper.h"
#include "platform/mpv_player.h"
#include "platform/thread_priority.h"
#include "schedule/clock.h"
#include "schedule/engine.h"
#include "schedule/panel_texts.h"
#include "schedule/half_second_timer.h"
#include "schedule/sound_router.h"
#include "services/history/history_recorder.h"
#include "services/history/history_store.h"
#include "services/weather/place_codes.h"
#include "services/weather/weather_service.h"
#include "services/web/web_host.h"
#include "services/web/web_service.h"
#include "station/holiday_watch.h"
#include "unix_signals.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

namespace quorlin {
namespace {

// The office web page's timetable and temporary-play choices without windows: the setting is
// stored and the files loaded again, as after an edit from outside.
class HeadlessWebHost : public WebHost
{
public:
    HeadlessWebHost(SettingsModel& settings, Engine& engine, std::function<void()> reloadTimetable)
        : m_settings(settings), m_engine(engine), m_reloadTimetable(std::move(reloadTimetable))
    {
    }
    QStringList timetableNames() const override { return names().chooser; }
    int activeTimetable() const override { return names().chooserIndex; }
    QString activateTimetable(int index) override
    {
        const WriteResult written = m_settings.setTimetableIndex(index);
        if (written.ok()) {
            m_reloadTimetable();
        }
        return written.error;
    }
    QString setTemporaryWeekday(int weekdayIndex) override
    {
        const WriteResult written = m_settings.setTempPlayWeekday(weekdayIndex);
        if (written.ok()) {
            m_engine.setTemporaryWeekday(weekdayIndex);
        }
        return written.error;
    }

private:
    TimetableNameLists names() const { return timetableNamesFromSettings(m_settings.values()); }

    SettingsModel& m_settings;
    Engine& m_engine;
    std::function<void()> m_reloadTimetable;
};

// A line said at start on the panel and in the log (whose lines also reach stderr).
struct StartNote
{
    QString text;
    bool warning = false;
};

void tell(ConsolePanel& panel, const StartNote& note)
{
    if (note.warning) {
        qCWarning(logCore).noquote() << note.text;
    } else {
        qCInfo(logCore).noquote() << note.text;
    }
    panel.showBalloon(note.text);
}

// So that a box ringing into the wrong output, or into none, is found before the first bell
// rather than by a silent school.
StartNote chosenOutputNote(MpvPlayer& player, const QString& chosen)
{
    if (chosen.isEmpty()) {
        return {QStringLiteral("声音输出：系统默认输出")};
    }
    const QList<AudioDevice> devices = parseAudioDeviceList(player.audioDeviceList().toUtf8());
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [&chosen](const AudioDevice& d) { return d.name == chosen; });
    if (found == devices.end()) {
        return {QStringLiteral("声音输出“%1”现在不可用，铃声将用系统默认输出").arg(chosen), true};
    }
    return {QStringLiteral("声音输出：%1（%2）").arg(found->description, chosen)};
}

} // namespace

int runHeadless(const QString& programDir)
{
    const HomeLock home(programDir);
    if (!home.acquired()) {
        QTextStream(stderr) << "quorlin: " << home.refusal() << '\n';
        return 1;
    }
    raiseTimerThreadPriority();
    const LoadedConfiguration config = LoadConfiguration(programDir);
    const QString mpvOptions = qEnvironmentVariable("QUORLIN_MPV_OPTIONS");
    MpvPlayer player(config.settings.audioDevice, mpvOptions);
    if (!player.open()) {
        QTextStream(stderr) << "quorlin: " << player.error() << '\n';
        return 1;
    }
    MpvBeeper beeper(config.settings.audioDevice, mpvOptions);
    SystemClock clock;
    ConsolePanel panel(clock, stdout);
    LogindPower power;
    SettingsModel settingsModel(programDir);
    // The weather follows the settings file as it is now, reloads included.
    const auto countyOf = [&programDir](const SettingsValues& v) {
        return savedCounty(readPlaceCodes(programDir), v.province, v.city, v.county);
    };
    std::optional<County> county = countyOf(config.settings);
    QString weatherSite = settingsModel.weatherSite(); // as last fetched from
    WeatherService weather([&] {
        const SettingsValues now = settingsModel.values();
        return WeatherService::Inputs{now.weatherUpdate, now.noPlayWeather,
                                      county ? county->name : QString(),
                                      settingsModel.weatherSite()};
    });
    QObject::connect(&weather, &WeatherService::weatherFound, &weather,
                     [&panel](const QString& place, const QString& text) {
                         panel.showBalloon(QStringLiteral("天气 ") + place + u' ' + text);
                     });
    QObject::connect(&weather, &WeatherService::refreshFailed, &weather,
                     [&panel] { panel.showBalloon(QStringLiteral("您的网线被风刮断了")); });

    SoundRouter sound(player, beeper);
    Engine engine(programDir, {clock, sound, power, weather},
                  weather.weatherPermitsPlay());
    panel.watch(engine.status());
    HistoryStore history(programDir);
    HistoryRecorder recorder(engine, history, clock);
    QObject::connect(&history, &HistoryStore::writeFailed, &history, [&panel](const QString& why) {
        panel.showBalloon(QStringLiteral("播放记录无法写入：") + why);
    });
    QObject::connect(&history, &HistoryStore::writeRecovered, &history,
                     [&panel] { panel.showBalloon(QStringLiteral("播放记录又能写入了")); });
    QObject::connect(&recorder, &HistoryRecorder::missedWhileNotRunning, &recorder,
                     [&panel](const QList<MissedBell>& bells) {
                         panel.showBalloon(missedWhileNotRunningText(bells));
                     });
    QObject::connect(&engine, &Engine::notice, &engine,
                     [&panel](const QString& text) { panel.showBalloon(text); });
    QObject::connect(&engine, &Engine::bellsMissed, &engine,
                     [&panel, &clock](const QList<MissedBell>& bells) {
                         for (const MissedBell& bell : bells) {
                             panel.showBalloon(QStringLiteral("已错过:") +
                                               missedBellText(bell, clock.now().date()));
                         }
                     });
    QObject::connect(&engine, &Engine::taskSkipped, &engine,
                     [&panel, &engine](int task, int second, const QString& why) {
                         if (isToldSkip(why) && task >= 1 && task <= engine.table().size()) {
                             panel.showBalloon(QStringLiteral("已跳过:") + FormatClock(second) + u' ' +
                                               taskCaption(engine.table().task(task)) + u' ' + why);
                         }
                     });
    if (config.timetable.hadInvalidBytes) {
        panel.showBalloon(QStringLiteral("作息表中有无法识别的字符，显示为\uFFFD"));
    }
    const bool timetableFound = config.timetable.fileExists;
    engine.applyConfiguration(config);
    if (!timetableFound) {
        tell(panel, {QDir::toNativeSeparators(programDir) + QStringLiteral(" 里没有作息表，不会打铃"),
                     true});
    }
    tell(panel, chosenOutputNote(player, config.settings.audioDevice));
    if (timetableFound && county) {
        weather.SetWeatherLocation(county->name, county->code);
        weather.RestartWeatherRefresh();
    }

    HolidayWatch holidays(programDir, engine, settingsModel, clock);
    QObject::connect(&holidays, &HolidayWatch::told, &engine,
                     [&panel](const QString& text) { panel.showBalloon(text); });
    holidays.check();

    // Files edited while running (by hand, copied from a share) and SIGHUP reload them.
    ConfigurationWatcher watcher(programDir, nullptr);
    QString activeTimetable = config.timetable.path;
    watcher.rememberTimetable(activeTimetable);
    // What changed is applied; the same tasks and days again change nothing, so a bell playing
    // plays on.
    struct Reload
    {
        bool settings = false; // with the calendar, which nothing watches
        bool settingsEdited = false; // the watcher saw the settings file change
        bool timetable = false;
        bool chosen = false; // a timetable chosen on the office page, not edited from outside
        int tasksLost = 0;
    };
    const auto reload = [&](Reload what) {
        const LoadedConfiguration fresh = LoadConfiguration(programDir);
        if (what.settings) {
            if (what.settingsEdited || watcher.settingsDiffer()) {
                recorder.recordSettingChanged(QStringLiteral("设置文件在别处被修改，已重新载入"));
            }
            engine.applySettings(fresh);
            watcher.rememberSettings();
            const auto place = countyOf(fresh.settings);
            const QString site = settingsModel.weatherSite();
            if (place != county || site != weatherSite) {
                county = place;
                weatherSite = site;
                if (county) {
                    weather.SetWeatherLocation(county->name, county->code);
                }
                weather.RestartWeatherRefresh();
            }
            panel.showBalloon(QStringLiteral("设置已重新载入"));
        }
        if (what.timetable || fresh.timetable.path != activeTimetable) {
            activeTimetable = fresh.timetable.path;
            watcher.rememberTimetable(activeTimetable);
            if (engine.applyTimetable(fresh.timetable, what.chosen
                                                           ? Engine::TableSource::Load
                                                           : Engine::TableSource::OutsideEdit)) {
                panel.showBalloon(timetableReloadedText(what.tasksLost));
            }
        }
    };
    // The web page's own writes are neither reloaded as an edit from outside nor unrecorded.
    QObject::connect(&settingsModel, &SettingsModel::changed, &watcher,
                     &ConfigurationWatcher::rememberSettings);
    QObject::connect(&settingsModel, &SettingsModel::changed, &recorder,
                     &HistoryRecorder::recordSettingChanged);
    HeadlessWebHost webHost(settingsModel, engine, [&reload] { reload({.timetable = true, .chosen = true}); });
    WebService web(engine, webHost, clock, history, programDir);
    QObject::connect(&weather, &WeatherService::weatherFound, &web, &WebService::setWeather);
    web.setCalendarNotice(holidays.notice());
    QObject::connect(&holidays, &HolidayWatch::noticeChecked, &web, &WebService::setCalendarNotice);
    QObject::connect(&web, &WebService::started, &web, [&panel](const QString& line) {
        if (!line.isEmpty()) {
            panel.showBalloon(line);
        }
    });
    web.start();
    QObject::connect(&watcher, &ConfigurationWatcher::settingsChanged, &engine,
                     [&reload] { reload({.settings = true, .settingsEdited = true}); });
    QObject::connect(&watcher, &ConfigurationWatcher::timetableChanged, &engine,
                     [&reload](int tasksLost) {
                         reload({.timetable = true, .tasksLost = tasksLost});
                     });

    const auto printDaySummary = [&](const QDate& day, const QString& dayWord) {
        history.flush();
        panel.showBalloon(daySummary(dayWord, history.readDay(day)));
    };
    // A day's summary is printed once, when the clock moves on past it; a clock set back across
    // midnight prints nothing and does not print that day again.
    QDate today = clock.now().date();
    QDate summarized;
    HalfSecondTimer timer(clock, [&] {
        engine.tick();
        if (const QDate now = engine.lastTick().date(); now != today) {
            if (now > today && today > summarized) {
                printDaySummary(today, today.toString(Qt::ISODate));
                summarized = today;
            }
            today = now;
        }
    });
    // Without a window nothing needs the half seconds while no play limit or refresh counts them.
    timer.setHalfSecondsNeeded([&engine] { return engine.countsHalfSeconds(); });
    QObject::connect(&engine, &Engine::bellArmed, &timer, &HalfSecondTimer::setExactSecond);
    timer.start();
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminate, qApp, &QCoreApplication::quit);
    // A burst of SIGHUPs is one reload.
    QTimer hangups;
    hangups.setSingleShot(true);
    hangups.setInterval(200);
    QObject::connect(&hangups, &QTimer::timeout, &engine, [&] {
        reload({.settings = true, .timetable = true});
    });
    QObject::connect(&unixSignals, &UnixSignals::reload, &hangups, [&hangups] {
        if (!hangups.isActive()) {
            hangups.start();
        }
    });
    const int status = QCoreApplication::exec();
    timer.stop();
    engine.stopAtExit();
    printDaySummary(clock.now().date(), QStringLiteral("今天"));
    return status;
}

} // namespace quorlin
