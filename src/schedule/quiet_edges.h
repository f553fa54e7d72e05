#pragma once

#include "edges.h"
#include "media_player.h"
#include "sound_router.h"

namespace quorlin {

// Every edge of the engine doing nothing: for runs that watch only part of what the engine does
// (the day plan, benchmarks). Override what is to be watched.
class QuietEdges : public EngineEvents,
                   public MediaPlayer,
                   public PlayerTransport,
                   public Power,
                   public Beeper,
                   public WeatherStarter
{
public:
    void onTaskSelected(int) override {}
    void onTaskFired(int, int) override {}
    void onTaskFilesMissing(int) override {}
    void onNotice(const QString&) override {}
    void onRunImage(int) override {}
    void onTemporaryPlayEnded() override {}
    void onBellsMissed(const QList<MissedBell>&) override {}
    void onSkipped(int, int, const SkipReason&) override {}
    void onPlayLimitReached(RequestId) override {}
    void onDayBegan(const QDate&) override {}

    void stopNow() override {}
    void setPlaylist(const QStringList&, int) override {}
    void startPlaylist() override {}
    QString currentMediaName() const override { return {}; }
    bool isPlaying() const override { return false; }

    bool isPaused() const override { return false; }
    void setPaused(bool) override {}
    double position() const override { return 0; }
    double duration() const override { return 0; }
    void seek(double) override {}
    int volume() const override { return 100; }
    void setVolume(int) override {}

    void shutdownNow() override {}
    void beep() override {}
    void StartWeatherRefresh() override {}

    SoundRouter sound{*this, *this};
};

} // namespace quorlin
