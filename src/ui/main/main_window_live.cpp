// The live announcement of the main window: 开始讲话 opens the microphone into the zones chosen
// under it, behind the password; 结束讲话 closes it.
#include "main_window.h"

#include "live_control.h"

namespace quorlin {

void MainWindow::connectLive()
{
    LiveAnnouncement& live = m_station.live();
    connect(m_live, &LiveControl::talkClicked, this, &MainWindow::toggleLive);
    connect(&m_station, &Station::zonesChanged, this,
            [this] { m_live->setZones(m_station.zones()); });
    // The office page and the command line speak too, and an emergency cuts in: the window
    // follows what the engine says.
    connect(&live, &LiveAnnouncement::started, this, [this] { showLive(true); });
    connect(&live, &LiveAnnouncement::ended, this, [this] { showLive(false); });
    showLive(live.speaking());
}

void MainWindow::toggleLive()
{
    LiveAnnouncement& live = m_station.live();
    // Letting go of the microphone is never guarded: whoever speaks must be able to stop at once.
    if (live.speaking()) {
        live.stop(kByWindow);
        return;
    }
    // Somebody else may have started speaking while the password was asked.
    if (!m_protection.PasswordCheck() || live.speaking()) {
        return;
    }
    if (const QString why = live.start(m_live->choice(), kByWindow); !why.isEmpty()) {
        showBalloon(why);
    }
}

void MainWindow::showLive(bool on)
{
    const QStringList& zones = m_station.live().zones();
    m_live->showSpeaking(on, zones);
    const QString where = m_station.zones().empty() ? QString()
                                                    : QStringLiteral("：") + zonesCaption(zones);
    m_panel->showLiveNotice(on ? QStringLiteral("话筒已打开，讲话中") + where : QString());
}

} // namespace quorlin
