#pragma once

#include "pipe_feeder.h"
#include "schedule/media_player.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace quorlin {

class MpvPlayer;

// A zone's player whose speakers are on the network: the zone's sound, as raw samples, is fed
// into the pipe of the zone's stream on the speakers' server, which plays it on every speaker of
// the zone in step, one buffer later. A bell made ready ahead therefore enters the stream that
// buffer before its second, to the sample, so that the speakers sound on the second; until the
// router starts it on its second, what the early sound tells is held back and told then.
class NetworkedZonePlayer : public QObject, public MediaPlayer, public StreamFed, public PlayerTransport
{
public:
    NetworkedZonePlayer(QString zone, QString extraOptions);
    ~NetworkedZonePlayer() override;

    void feedInto(const QString& fifo, int leadMs) override;

    void setPlaylist(const QStringList& items, int passes) override;
    void prepare(const QStringList& items, int passes, qint64 dueAtMs) override;
    QString currentMediaName() const override;
    bool isPlaying() const override;

    bool isPaused() const override;
    void setPaused(bool paused) override;
    double position() const override;
    double duration() const override;
    void seek(double seconds) override;
    int volume() const override { return m_volume; }
    void setVolume(int volume) override;
    void setFullVolume(bool on) override;

protected:
    void stopNow() override;
    void startPlaylist() override;

private:
    void startEarly();
    // Silences what plays, and what it had decoded ahead.
    void silence();
    // Starts the playlist given, its sound entering the stream at `at`.
    void start(const QStringList& items, int passes, PipeFeeder::Clock::time_point at);
    // What the player tells: at once, or held back while a sound started early is not yet the
    // router's.
    void tell(std::function<void()> report);
    void failNow(const QString& reason);
    // The player's own reports of a playback: its first sound is told once, also for a short
    // sound it wrote whole before it could tell it, and its end once the speakers have it all.
    void onProgress(PlaybackProgress progress);
    void endWhenFedOut(quint64 playback);

    QString m_zone;
    QString m_extraOptions;
    QString m_fifo;
    int m_leadMs = 0;
    PipeFeeder m_feeder;
    std::unique_ptr<MpvPlayer> m_mpv; // made while the server has a stream for the zone
    QStringList m_items;
    int m_passes = 1;
    QStringList m_prepared;
    int m_preparedPasses = 0;
    PipeFeeder::Clock::time_point m_due; // the prepared playlist's second
    QTimer m_early;
    bool m_startedEarly = false; // playing the prepared playlist before its second
    quint64 m_playbacks = 0;     // counts starts and stops: a late report knows its playback
    bool m_toldSound = false;
    int m_itemsFailed = 0;
    QStringList m_playing; // the items of the playback
    std::vector<std::function<void()>> m_heldBack;
    int m_volume = 100;
    bool m_fullVolume = false;
    bool m_paused = false;
};

} // namespace quorlin
