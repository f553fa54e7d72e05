/*
 * Runs the station without windows and reports on stdout through a ConsolePanel. runHeadless takes
 * the lock on the program directory, opens the player, builds the station around them, connects
 * its signals to the panel and only then starts it, so that reports made during the start are
 * seen. The Qt event loop then carries the work until a termination signal ends it; SIGHUP reloads
 * the station instead. The day's summary is printed at each change of day and once more at the
 * end.
 */
#include "headless_mode.h"

#include "console_panel.h"
#include "core/clock_text.h"
#include "core/log.h"
#include "core/media_path.h"
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "platform/audio_outputs.h"
#include "platform/home_lock.h"
#include "platform/logind_power.h"
#include "platform/zone_players.h"
#include "platform/mpv_beeper.h"
#include "platform/mpv_player.h"
#include "platform/spoken_file.h"
#include "platform/thread_priority.h"
#include "schedule/clock.h"
#include "schedule/panel_texts.h"
#include "services/history/history_store.h"
#include "station/station.h"
#include "unix_signals.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace quorlin {
namespace {

// A line said at start on the panel and in the log (whose lines also reach stderr).
struct StartNote
{
    QString text;
    // Chooses the log level only; the panel shows both kinds alike. The default lets {text} make
    // an ordinary note.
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
    // An empty setting means the system's default output, so there is no list to search.
    if (chosen.isEmpty()) {
        return {QStringLiteral("声音输出：系统默认输出")};
    }
    // Asks the player for its devices, so runHeadless calls this after the player has opened. The
    // setting must equal a device's name exactly; the description serves only for display.
    const QList<AudioDevice> devices = parseAudioDeviceList(player.audioDeviceList().toUtf8());
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [&chosen](const AudioDevice& d) { return d.name == chosen; });
    if (found == devices.end()) {
        return {QStringLiteral("声音输出“%1”现在不可用，铃声将用系统默认输出").arg(chosen), true};
    }
    // Both values go into one arg() call, so a "%2" inside a description is not taken for a
    // placeholder.
    return {QStringLiteral("声音输出：%1（%2）").arg(found->description, chosen)};
}

void printDaySummary(Station& station, ConsolePanel& panel, const QDate& day,
                     const QString& dayWord)
{
    // Flushed first, so that the events just recorded are part of what readDay reads back.
    station.history()->flush();
    panel.showBalloon(daySummary(dayWord, station.history()->readDay(day)));
}

// What the station and its engine report, as console lines.
void showOnConsole(Station& station, ConsolePanel& panel, const Clock& clock)
{
    Engine& engine = station.engine();
    panel.watch(engine.status());
    // Holds a reference to the panel and is copied into the slots below. The station is their
    // context object, so the connections end with it; the panel and the clock must outlive the
    // station, and runHeadless declares both before it.
    const auto show = [&panel](const QString& text) { panel.showBalloon(text); };
    QObject::connect(&station, &Station::notice, &station, show);
    QObject::connect(&station, &Station::undecodableTimetable, &station, [show] {
        show(QStringLiteral("作息表中有无法识别的字符，显示为\uFFFD"));
    });
    QObject::connect(&station, &Station::configurationApplied, &station,
                     [&panel, &station](const LoadedConfiguration& config) {
                         // Goes through tell and not show, so that the warning reaches the log as
                         // well. The station keeps running without a timetable.
                         if (!config.timetable.fileExists) {
                             tell(panel, {QDir::toNativeSeparators(station.programDir()) +
                                              QStringLiteral(" 里没有作息表，不会打铃"),
                                          true});
                         }
                     });
    QObject::connect(&station.weather(), &WeatherService::weatherFound, &station,
                     [show](const QString& place, const QString& text) {
                         show(QStringLiteral("天气 ") + place + u' ' + text);
                     });
    QObject::connect(&station.weather(), &WeatherService::refreshFailed, &station,
                     [show] { show(QStringLiteral("您的网线被风刮断了")); });
    QObject::connect(&engine, &Engine::bellsMissed, &station,
                     [show, &clock](const QList<MissedBell>& bells) {
                         for (const MissedBell& bell : bells) {
                             show(QStringLiteral("已错过:") +
                                  missedBellText(bell, clock.now().date()));
                         }
                     });
    QObject::connect(&engine, &Engine::taskSkipped, &station,
                     [show, &engine](int task, int second, const SkipReason& why) {
                         // Task numbers count from 1, so in a table of five only 1 to 5 may be
                         // looked up; 0 or 6 prints nothing.
                         if (why.toldAsItHappens() && task >= 1 &&
                             task <= engine.table().size()) {
                             show(QStringLiteral("已跳过:") + FormatClock(second) + u' ' +
                                  taskCaption(engine.table().task(task)) + u' ' + why.text());
                         }
                     });
    // A day's summary is printed once, when the clock moves on past it; a clock set back across
    // midnight prints nothing and does not print that day again.
    QObject::connect(&engine, &Engine::dayBegan, &station,
                     [&station, &panel, today = clock.now().date(),
                      summarized = QDate()](const QDate& now) mutable {
                         // Started on the 10th, the step to the 11th prints the 10th and sets
                         // summarized to it. Set back to the 10th, now is not later than today and
                         // nothing prints; at the next midnight the 10th is no longer later than
                         // summarized, so it is not repeated. The null date at the start is
                         // earlier than any valid one.
                         if (now > today && today > summarized) {
                             printDaySummary(station, panel, today, today.toString(Qt::ISODate));
                             summarized = today;
                         }
                         today = now;
                     });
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
    const QString audioDevice = SettingsFile(programDir).read(keys::AudioDevice);
    const QString mpvOptions = qEnvironmentVariable("QUORLIN_MPV_OPTIONS");
    MpvPlayer player(audioDevice, mpvOptions);
    // Opened before the station is built, so a player that cannot start ends the program with
    // status 1 instead of leaving it running silent.
    if (!player.open()) {
        QTextStream(stderr) << "quorlin: " << player.error() << '\n';
        return 1;
    }
    MpvBeeper beeper(audioDevice, mpvOptions);
    SystemClock clock;
    LogindPower power;
    ConsolePanel panel(clock, stdout);
    Station station(programDir, clock, player, power, beeper, Station::Mode::Headless);
    station.setSpeech(&renderSpeechFile);
    // Must come before start(), or reports made while starting would find no slot connected.
    showOnConsole(station, panel, clock);
    ZonePlayers zonePlayers(player, mpvOptions);
    const QString zones = station.setUpZones([&zonePlayers](const Zone& zone) {
        return zonePlayers.make(zone.name, zone.output, true);
    });

    station.start();
    tell(panel, chosenOutputNote(player, audioDevice));
    if (!zones.isEmpty()) {
        tell(panel, {zones});
    }
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminate, qApp, &QCoreApplication::quit);
    // A burst of SIGHUPs is one reload.
    QTimer hangups;
    hangups.setSingleShot(true);
    hangups.setInterval(200);
    QObject::connect(&hangups, &QTimer::timeout, &station, [&station] { station.reload(); });
    QObject::connect(&unixSignals, &UnixSignals::reload, &hangups, [&hangups] {
        // A running timer is not restarted, so a steady stream of signals cannot put the reload
        // off. Hangups at 0, 50 and 150 ms give one reload at 200 ms; one at 250 ms begins the
        // next wait.
        if (!hangups.isActive()) {
            hangups.start();
        }
    });
    const int status = QCoreApplication::exec();
    // Stopped before the summary, so that what the station records up to its stop can still be
    // counted.
    station.stop();
    printDaySummary(station, panel, clock.now().date(), QStringLiteral("今天"));
    return status;
}

} // namespace quorlin
