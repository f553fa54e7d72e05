/*
 * Opens the window for the school's zones, one at a time: an open one is brought forward,
 * otherwise a new one is filled from the station. Edits go back through Station::changeZones,
 * whose result the window receives, and news of the speakers flows in by signal for as long as the
 * window lives.
 */
#include "main_window.h"

#include "platform/audio_outputs.h"
#include "station/station.h"
#include "ui/common/window_focus.h"
#include "zones_window.h"

namespace quorlin {

void MainWindow::openZones()
{
    if (auto* open = findChild<ZonesWindow*>()) {
        bringToFront(open);
        return;
    }
    const QList<AudioDevice> outputs =
        m_services.audio ? realOutputs(m_services.audio->devices()) : QList<AudioDevice>();
    auto* window = new ZonesWindow(
        m_station.zones(), m_station.speakerServer(), outputs,
        [this](const std::vector<Zone>& zones, const SpeakerServer& server) {
            return m_station.changeZones(zones, server);
        },
        m_dialogs, this);
    // The links are shown once by hand, because the signal only reports later changes.
    window->showLinks(m_station.speakerLinks());
    connect(&m_station, &Station::speakersChanged, window,
            [this, window] { window->showLinks(m_station.speakerLinks()); });
    // Deleting on close lets findChild come back empty next time, so a new window reads the zones
    // afresh.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlag(Qt::Window);
    bringToFront(window);
}

} // namespace quorlin
