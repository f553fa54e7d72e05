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

    // The outputs mpv has found (its audio-device-list, JSON text).
    QString audioDeviceList() const { return m_mpv.property("audio-device-list"); }
    // Sends the sound to `name` from now on, a file that plays included; "" = the default.
    void setAudioDevice(const QString& name);
    QString audioDevice() const { return m_mpv.property("audio-device"); }

    void stop() override;
    void setPlaylist(const QStringList& items, int passes) override;
    void play() override;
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
    void rememberEntryPaths();
    void drainEvents();

    MpvHandle m_mpv;
    QStringList m_items;
    int m_passes = 1;
    bool m_fileActive = false;
    bool m_paused = false;
    QString m_name;
    QHash<qint64, QString> m_entryPaths; // playlist entry id → the item as given
};

} // namespace quorlin
