#pragma once

#include "mpv_player.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace quorlin {

// The zones' players and the program's one player under the player bar: volume and pause act on
// every one of them, so a school with zones hears the slider too; position, length and seek are
// those of the first player that plays.
class ZonePlayers : public PlayerTransport
{
public:
    ZonePlayers(MpvPlayer& main, QString extraOptions);

    // A zone's player on its output (a local one, or the zone's networked speakers), at the
    // volume the bar shows now. `openAtOnce`: a local output's player starts now and says when
    // it cannot, instead of at its first sound.
    std::unique_ptr<MediaPlayer> make(const QString& zone, const QString& output,
                                      bool openAtOnce = false);

    bool isPaused() const override { return m_main.isPaused(); }
    void setPaused(bool paused) override;
    double position() const override { return playing().position(); }
    double duration() const override { return playing().duration(); }
    void seek(double seconds) override { playing().seek(seconds); }
    int volume() const override { return m_main.volume(); }
    void setVolume(int volume) override;

private:
    // A zone's player and whether it is still there (those of zones changed since are gone).
    struct Held
    {
        QPointer<QObject> alive;
        PlayerTransport* transport = nullptr;
        MediaPlayer* player = nullptr;
    };
    PlayerTransport& playing() const;
    QList<Held> zonePlayers() const;

    MpvPlayer& m_main;
    QString m_extraOptions;
    QList<Held> m_zones;
};

} // namespace quorlin
