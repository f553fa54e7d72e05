#pragma once

#include "schedule/media_player.h"
#include "stream_pipe.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace quorlin {

class MpvPlayer;

// A zone's player whose speakers are on the network: it writes the zone's sound, as raw samples,
// into the pipe of the zone's stream on the speakers' server, which plays it on every speaker of
// the zone in step, one buffer later. A bell made ready ahead therefore starts that buffer
// before its second, so that the speakers sound on the second; until the router starts it on its
// second, what the early sound tells is held back and told then.
class NetworkedZonePlayer : public QObject, public MediaPlayer, public StreamFed, public PlayerTransport
{
public:
    NetworkedZonePlayer(QString zone, QString extraOptions);
    ~NetworkedZonePlayer() override;

    void feedInto(const QString& fifo, int leadMs) override;

    void setPlaylist(const QStringList& items, int passes) override;
    void prepare(const QStringList& items, int passes, int dueInMs) override;
    QString currentMediaName() const override;
    bool isPlaying() const override;

    bool isPaused() const override;
    void setPaused(bool paused) override;
    double position() const override;
    double duration() const override;
    void seek(double seconds) override;
    int volume() const override { return m_volume; }
    void setVolume(int volume) override;

protected:
    void stopNow() override;
    void startPlaylist() override;

private:
    void startEarly();
    // Silences what plays and what was written ahead of the server.
    void silence();
    // What the player tells: at once, or held back while a sound started early is not yet the
    // router's.
    void tell(std::function<void()> report);
    void failNow(const QString& reason);

    QString m_zone;
    QString m_extraOptions;
    QString m_fifo;
    int m_leadMs = 0;
    StreamPipe m_pipe;
    std::unique_ptr<MpvPlayer> m_mpv;
    QStringList m_items;
    int m_passes = 1;
    QStringList m_prepared;
    int m_preparedPasses = 0;
    QTimer m_early;
    bool m_startedEarly = false; // playing the prepared playlist before its second
    quint64 m_starts = 0;        // counts the sounds started
    std::vector<std::function<void()>> m_heldBack;
    int m_volume = 100;
    bool m_paused = false;
};

} // namespace quorlin
