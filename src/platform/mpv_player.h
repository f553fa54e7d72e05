#pragma once

#include "mpv_handle.h"
#include "schedule/media_player.h"

#include <QHash>
#include <QObject>

namespace quorlin {

// The media player over libmpv. It keeps its own playlist and loops it instead of queuing
// copies; mpv's events arrive on the thread that owns this object.
class MpvPlayer : public QObject, public MediaPlayer, public PlayerTransport
{
    Q_OBJECT

public:
    MpvPlayer(const QString& audioDevice, const QString& extraOptions);
    ~MpvPlayer() override;

    bool isValid() const { return m_mpv.get() != nullptr; }
    const QString& error() const { return m_mpv.error(); }

    void setPlaylist(const QStringList& items, int passes) override;
    QString currentMediaName() const override { return m_name; }
    bool isPlaying() const override { return m_fileActive && !m_paused; }

    bool isPaused() const override { return m_paused; }
    void setPaused(bool paused) override;
    double position() const override;
    double duration() const override;
    void seek(double seconds) override;
    int volume() const override;
    void setVolume(int volume) override;

private:
    void stopNow() override;
    void startPlaylist() override;
    void rememberEntryPaths();
    void reportPlayedThroughWhenIdle();
    void drainEvents();

    MpvHandle m_mpv;
    QStringList m_items;
    int m_passes = 1;
    bool m_fileActive = false;
    bool m_paused = false;
    QString m_name;
    bool m_playlistActive = false; // a play() that has not yet ended or been stopped
    bool m_soundReported = false;
    qint64 m_currentEntry = -1;
    QHash<qint64, QString> m_entryPaths; // playlist entry id → the item as given
};

} // namespace quorlin
