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
        m_station.zones(), outputs,
        [this](const std::vector<Zone>& zones) { return m_station.changeZones(zones); },
        m_dialogs, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlag(Qt::Window);
    bringToFront(window);
}

} // namespace quorlin
