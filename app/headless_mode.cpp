#include "headless_mode.h"

#include "console_panel.h"
#include "core/configuration.h"
#include "platform/logind_power.h"
#include "platform/mpv_beeper.h"
#include "platform/mpv_player.h"
#include "schedule/clock.h"
#include "schedule/engine.h"
#include "schedule/half_second_timer.h"
#include "unix_signals.h"

#include <QCoreApplication>
#include <QTextStream>

namespace quorlin {
namespace {

// The controls a window would have: the grid cursor is remembered, the rest is fixed by the
// stored settings.
class HeadlessControls : public TaskGrid, public SchedulerControls, public WeatherStarter
{
public:
    int tempIndex = -1;
    bool autoShutdown = false;

    void ResetTaskGrid() override { m_row = -1; }
    void ShowTaskRow(int, const TimetableRecord&) override {}
    void setCurrentCell(int row, int) override { m_row = row; }
    int currentRow() const override { return m_row; }
    void markRowMissing(int) override {}

    int tempPlayWeekdayIndex() const override { return tempIndex; }
    void untickTempPlay() override {}
    bool autoShutdownTicked() const override { return autoShutdown; }
    void showRunButton(bool) override {}
    void setRunButtonImage(int) override {}

    // The weather service plugs in here; until then no refresh runs and weather-rule tasks
    // take their rain list.
    void StartWeatherRefresh() override {}

private:
    int m_row = -1;
};

} // namespace

int runHeadless(const QString& programDir)
{
    const LoadedConfiguration config = LoadConfiguration(programDir);
    const QString mpvOptions = qEnvironmentVariable("QUORLIN_MPV_OPTIONS");
    MpvPlayer player(config.settings.audioDevice, mpvOptions);
    if (!player.isValid()) {
        QTextStream(stderr) << "quorlin: " << player.error() << '\n';
        return 1;
    }
    MpvBeeper beeper(config.settings.audioDevice, mpvOptions);
    SystemClock clock;
    ConsolePanel panel(clock, stdout);
    HeadlessControls controls;
    controls.tempIndex = config.settings.tempPlayWeekdayIndex;
    controls.autoShutdown = config.shutdownTime > 0;
    LogindPower power;
    const std::atomic<bool> weatherPermitsPlay(false);

    Engine engine(programDir,
                  {clock, panel, controls, controls, player, panel, power, beeper, controls},
                  weatherPermitsPlay);
    engine.applySettings(config);
    engine.applyTimetable(config.timetable);

    HalfSecondTimer timer(clock, [&engine] { engine.tick(); });
    timer.start();
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminate, qApp, &QCoreApplication::quit);
    const int status = QCoreApplication::exec();
    timer.stop();
    player.stop();
    return status;
}

} // namespace quorlin
