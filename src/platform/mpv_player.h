#pragma once

#include "mpv_handle.h"
#include "schedule/media_player.h"

#include <QHash>
#include <QObject>

#include <array>
#include <memory>

struct mpv_event;

namespace quorlin {

// The media player over libmpv. It keeps its own playlist and loops it instead of queuing
// copies; mpv's events arrive on the thread that owns this object. Its mpv instance is made by
// open() or by the first play, so that a window can show before libmpv is loaded. A second
// instance, made when first needed, holds a prepared playlist paused, so that playing it only
// unpauses it.
class MpvPlayer : public QObject, public MediaPlayer, public PlayerTransport
{
    Q_OBJECT

public:
    // What a chosen output that cannot be opened does: the program's one output plays on the
    // default one instead; a zone's output fails, since the default output is another zone's.
    enum class OnLostOutput { PlayOnDefault, Fail };
    MpvPlayer(const QString& audioDevice, const QString& extraOptions,
              OnLostOutput onLost = OnLostOutput::PlayOnDefault);

    // Makes the mpv instance unless it exists; false when mpv cannot start, error() says why.
    bool open();
    bool isValid() const { return active().mpv && active().mpv->get() != nullptr; }
    QString error() const;

    // The outputs mpv has found (its audio-device-list, JSON text).
    QString audioDeviceList();
    // Sends the sound to `name` from now on, a file that plays included; "" = the default.
    void setAudioDevice(const QString& name);
    QString audioDevice() const;

    void setPlaylist(const QStringList& items, int passes) override;
    void prepare(const QStringList& items, int passes, qint64 dueAtMs = -1) override;
    QString currentMediaName() const override { return m_name; }
    QString lostOutput() const override;
    bool isPlaying() const override { return active().fileActive && !m_paused; }

    bool isPaused() const override { return m_paused; }
    void setPaused(bool paused) override;
    double position() const override;
    double duration() const override;
    void seek(double seconds) override;
    int volume() const override;
    void setVolume(int volume) override;
    void setFullVolume(bool on) override;

private:
    int soundingVolume() const { return m_fullVolume ? 100 : m_volume; }
    void applyVolume();
    // One mpv instance and what its playlist holds.
    struct Deck
    {
        std::unique_ptr<MpvHandle> mpv;
        QHash<qint64, QString> entryPaths; // playlist entry id → the item as given
        qint64 currentEntry = -1;
        bool fileActive = false;
        qint64 firstEntry = -1;
        bool started = false; // its first item is decoded and ready to sound
        bool failed = false;  // an item failed while it was held ready
        // Entries below this id belong to a playlist dropped because its output failed: what
        // they still report is not about the playlist that replaced them.
        qint64 ignoreBelow = -1;
        // A restart was read when the output was already closed: whether it sounded is told by
        // the event after it (the output's failure, or anything else).
        bool soundUnsure = false;
    };

    void stopNow() override;
    void startPlaylist() override;
    std::unique_ptr<MpvHandle> makeHandle();
    // Returns mpv's reason when the playlist could not be loaded, "" when it was.
    QString load(Deck& deck, const QStringList& items, int passes);
    // The playlist cannot start: its first item is told as failed and the playlist as over,
    // later, as the player's events are.
    void failPlaylist(const QString& reason);
    bool playPrepared();
    void dropPrepared();
    Deck& active() { return m_decks[std::size_t(m_active)]; }
    const Deck& active() const { return m_decks[std::size_t(m_active)]; }
    Deck& standby() { return m_decks[std::size_t(1 - m_active)]; }
    void drainEvents();
    void onActiveEvent(const mpv_event& event);
    void onStandbyEvent(const mpv_event& event);
    static void logMessage(const mpv_event& event);
    void reportPlayedThroughWhenIdle();
    bool chosenOutputFailed(const mpv_event& event) const;
    void reportFirstSound();
    void fallBackToDefaultOutput();
    void returnToChosenOutputWhenBack();
    void setDeckDevices(const QString& name);

    QString m_audioDevice;
    bool m_onDefaultInstead = false; // the chosen device failed to open
    OnLostOutput m_onLost;
    QHash<QString, QString> m_descriptions; // device name → description, as last listed
    QString m_extraOptions;
    std::array<Deck, 2> m_decks;
    int m_active = 0;
    QStringList m_items;
    int m_passes = 1;
    bool m_paused = false;
    int m_volume = 100;
    bool m_fullVolume = false;
    QString m_name;
    bool m_playlistActive = false; // a play() that has not yet ended or been stopped
    quint64 m_playbacks = 0; // counts play() and stop(): a late report knows its playback
    bool m_soundReported = false;
    // The playlist the standby instance holds paused; empty when none or when it failed.
    QStringList m_preparedItems;
    int m_preparedPasses = 0;
};

} // namespace quorlin
