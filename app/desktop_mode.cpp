#include "desktop_mode.h"

#include "core/log.h"
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "platform/audio_outputs.h"
#include "platform/sound_sources.h"
#include "platform/autostart.h"
#include "platform/clock_setter.h"
#include "platform/home_lock.h"
#include "platform/logind_power.h"
#include "platform/zone_players.h"
#include "platform/mpv_beeper.h"
#include "platform/mpv_player.h"
#include "platform/spoken_file.h"
#include "platform/shutdown_block.h"
#include "platform/single_instance.h"
#include "platform/thread_priority.h"
#include "schedule/clock.h"
#include "station/station.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <utility>

namespace quorlin {
namespace {

// Qt's own dialog buttons (OK, Cancel, Yes, No) speak Chinese like the rest of the program,
// whatever the desktop's language.
void loadQtTranslations()
{
    auto* translator = new QTranslator(qApp);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), dir)) {
        QCoreApplication::installTranslator(translator);
    } else {
        qCWarning(logUi).noquote()
            << QStringLiteral("no Chinese Qt translations in %1 (package qt6-translations-l10n): "
                              "dialog buttons stay in English")
                   .arg(dir);
    }
}

// Calls `then` once, right after `widget` has painted for the first time, or after two seconds
// if it has not painted by then (a window the window manager keeps minimised).
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget& widget, std::function<void()> then)
        : QObject(&widget), m_then(std::move(then))
    {
        widget.installEventFilter(this);
        QTimer::singleShot(2000, this, &AfterFirstPaint::run);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &AfterFirstPaint::run);
        }
        return false;
    }

private:
    void run()
    {
        if (m_then) {
            std::exchange(m_then, nullptr)();
            deleteLater();
        }
    }

    std::function<void()> m_then;
};

} // namespace

int runDesktop(const QString& programDir)
{
    loadQtTranslations();
    SingleInstance instance(programDir);
    if (!instance.acquired()) {
        // Another copy runs: it comes to the front instead of this one.
        if (!instance.askRunningCopyToShow()) {
            QMessageBox::information(
                nullptr, QStringLiteral("提示..."),
                QStringLiteral(
                    "Quorlin 已经在运行（用的是另一个程序目录），每个用户只能运行一个。"));
        }
        return 0;
    }
    const HomeLock home(programDir);
    if (!home.acquired()) {
        QMessageBox::critical(nullptr, QStringLiteral("提示..."), home.refusal());
        return 1;
    }
    raiseTimerThreadPriority();
    const QString audioDevice = SettingsFile(programDir).read(keys::AudioDevice);
    const QString mpvOptions = qEnvironmentVariable("QUORLIN_MPV_OPTIONS");
    MpvPlayer player(audioDevice, mpvOptions);
    MpvBeeper beeper(audioDevice, mpvOptions);
    MpvAudioOutputs outputs(player, beeper, mpvOptions);
    PactlSoundSources microphones;
    LogindPower power;
    XdgAutostart autostart;
    LogindShutdownBlock shutdownBlock;
    TimedatedClockSetter clockSetter;
    SystemClock clock;
    QApplication::setQuitOnLastWindowClosed(false); // the tray keeps the program alive
    Station station(programDir, clock, player, power, beeper, Station::Mode::Desktop);
    station.setSpeech(&renderSpeechFile);
    // A zone's player is made on its first sound, as the main one can be.
    ZonePlayers zonePlayers(player, mpvOptions);
    if (const QString zones = station.setUpZones(
            [&zonePlayers](const Zone& zone) { return zonePlayers.make(zone.name, zone.output); });
        !zones.isEmpty()) {
        qCInfo(logPlayer).noquote() << zones;
    }
    MainWindow window(station, {zonePlayers, autostart, shutdownBlock, clockSetter, nullptr,
                                nullptr, nullptr, mpvOptions, &outputs, &microphones});
    QObject::connect(&window, &MainWindow::quitRequested, qApp, &QCoreApplication::quit);
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &MainWindow::showAndRaise);
    window.show();
    // The player is made once the window is on screen: loading libmpv takes longer than
    // everything else at start. A bell due before then makes it itself.
    new AfterFirstPaint(window, [&player] {
        if (!player.open()) {
            QMessageBox::critical(nullptr, QStringLiteral("提示..."),
                                  QStringLiteral("无法启动播放器：") + player.error());
            QCoreApplication::exit(1);
        }
    });
    station.start();
    const int status = QApplication::exec();
    station.stop();
    return status;
}

} // namespace quorlin
