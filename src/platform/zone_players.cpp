#include "zone_players.h"

namespace quorlin {

ZonePlayers::ZonePlayers(MpvPlayer& main, QString extraOptions)
    : m_main(main), m_extraOptions(std::move(extraOptions))
{
}

std::unique_ptr<MpvPlayer> ZonePlayers::make(const QString& output)
{
    // Its own output or nothing: the default output is another zone's.
    auto player =
        std::make_unique<MpvPlayer>(output, m_extraOptions, MpvPlayer::OnLostOutput::Fail);
    player->setVolume(m_main.volume());
    m_zones.removeAll(nullptr);
    m_zones.append(player.get());
    return player;
}

QList<MpvPlayer*> ZonePlayers::zonePlayers() const
{
    QList<MpvPlayer*> live;
    for (const QPointer<MpvPlayer>& player : m_zones) {
        if (player) {
            live.append(player.data());
        }
    }
    return live;
}

void ZonePlayers::setPaused(bool paused)
{
    m_main.setPaused(paused);
    for (MpvPlayer* player : zonePlayers()) {
        player->setPaused(paused);
    }
}

void ZonePlayers::setVolume(int volume)
{
    m_main.setVolume(volume);
    for (MpvPlayer* player : zonePlayers()) {
        player->setVolume(volume);
    }
}

MpvPlayer& ZonePlayers::playing() const
{
    for (MpvPlayer* player : zonePlayers()) {
        if (player->isPlaying()) {
            return *player;
        }
    }
    return m_main;
}

} // namespace quorlin
