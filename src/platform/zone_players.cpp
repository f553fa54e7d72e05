/*
 * Creates zone players and passes the player bar's commands on to them. The caller owns each
 * player made; the list here only watches it, and commands reach it through zonePlayers(), which
 * leaves out players destroyed since. The main player gets volume and pause as well, and its
 * volume is the one new players start with.
 */
#include "zone_players.h"

#include "core/log.h"
#include "core/zones.h"
#include "networked_zone_player.h"

namespace quorlin {

ZonePlayers::ZonePlayers(MpvPlayer& main, QString extraOptions)
    : m_main(main), m_extraOptions(std::move(extraOptions))
{
}

std::unique_ptr<MediaPlayer> ZonePlayers::make(const QString& zone, const QString& output,
                                               bool openAtOnce)
{
    // Drops the entries of destroyed players, so they do not pile up as zones change.
    m_zones = zonePlayers();
    if (!networkedSpeakers(output).isEmpty()) {
        auto player = std::make_unique<NetworkedZonePlayer>(zone, m_extraOptions);
        player->setVolume(m_main.volume());
        m_zones.append({player.get(), player.get(), player.get()});
        return player;
    }
    // Its own output or nothing: the default output is another zone's.
    auto player =
        std::make_unique<MpvPlayer>(output, m_extraOptions, MpvPlayer::OnLostOutput::Fail);
    player->setVolume(m_main.volume());
    // A failed start is only logged; the player is still listed and returned.
    if (openAtOnce && !player->open()) {
        qCWarning(logPlayer).noquote() << "zone player on" << output
                                       << "cannot start:" << player->error();
    }
    m_zones.append({player.get(), player.get(), player.get()});
    return player;
}

QList<ZonePlayers::Held> ZonePlayers::zonePlayers() const
{
    QList<Held> live;
    for (const Held& held : m_zones) {
        if (held.alive) {
            live.append(held);
        }
    }
    return live;
}

void ZonePlayers::setPaused(bool paused)
{
    m_main.setPaused(paused);
    for (const Held& held : zonePlayers()) {
        held.transport->setPaused(paused);
    }
}

void ZonePlayers::setVolume(int volume)
{
    m_main.setVolume(volume);
    for (const Held& held : zonePlayers()) {
        held.transport->setVolume(volume);
    }
}

PlayerTransport& ZonePlayers::playing() const
{
    // Players are asked in the order they were made; with none playing, the main player is used.
    for (const Held& held : zonePlayers()) {
        if (held.player->isPlaying()) {
            return *held.transport;
        }
    }
    return m_main;
}

} // namespace quorlin
