#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quorlin {

// Play states reported to the play-state handler.
enum PlayState { kStopped = 1, kPaused = 2, kPlaying = 3, kMediaEnded = 8 };

// What a playback (everything from one play() to the next play() or stop()) has come to.
enum class PlaybackProgress {
    FirstSound,   // its first item began to sound
    PlayedThrough // its playlist played to the end without being stopped
};

// A media player on one sound output; only the sound router commands it. State changes arrive
// later, on the UI thread.
class MediaPlayer
{
public:
    static constexpr int kUntilStopped = 0;

    virtual ~MediaPlayer() = default;

    // Stops at once; a play-state 1 follows when something was playing.
    void stop() { stopNow(); }
    // Replaces the playlist: items in order, played `passes` times over as a whole, or again and
    // again until stopped with kUntilStopped.
    virtual void setPlaylist(const QStringList& items, int passes) = 0;
    // Gets a playlist ready ahead of its time (its first item opened and decoded, paused), while
    // whatever plays goes on: a later setPlaylist and play() of the same items and passes then
    // only has to unpause it. An empty list drops what was prepared. `dueAtMs` is when it is
    // to sound, in milliseconds since the epoch (-1: not known). Players without this simply
    // load at play().
    virtual void prepare(const QStringList& items, int passes, qint64 dueAtMs)
    {
        Q_UNUSED(items);
        Q_UNUSED(passes);
        Q_UNUSED(dueAtMs);
    }
    // Starts the playlist from its first item.
    void play() { startPlaylist(); }
    // At full volume whatever the volume set (the emergency broadcast), or back at it.
    virtual void setFullVolume(bool on) { Q_UNUSED(on); }
    // Display name of the item now playing.
    virtual QString currentMediaName() const = 0;
    // The chosen sound output the player stands in for with the system's default one, because
    // it could not be opened; "" while the chosen output (or the default) is used.
    virtual QString lostOutput() const { return {}; }
    virtual bool isPlaying() const = 0;

    void setPlayStateHandler(std::function<void(int)> handler) { m_handler = std::move(handler); }
    // Called when an item could not be played (undecodable, unreadable, no audio device), before
    // the player goes on with the next item.
    void setErrorHandler(std::function<void(const QString& item, const QString& reason)> handler)
    {
        m_errorHandler = std::move(handler);
    }

    // Called when the chosen sound output could not be opened and the player went on at once
    // with the default one; `output` names the chosen one.
    void setOutputLostHandler(std::function<void(const QString& output)> handler)
    {
        m_outputLostHandler = std::move(handler);
    }
    // Told what the current playback has come to, each at most once per playback.
    void setProgressHandler(std::function<void(PlaybackProgress)> handler)
    {
        m_progressHandler = std::move(handler);
    }

protected:
    virtual void stopNow() = 0;
    virtual void startPlaylist() = 0;

    // Implementations report only for the current playback, never for one already replaced.
    void reportProgress(PlaybackProgress progress)
    {
        if (m_progressHandler) {
            m_progressHandler(progress);
        }
    }
    void reportPlayState(int state)
    {
        if (m_handler) {
            m_handler(state);
        }
    }
    void reportOutputLost(const QString& output)
    {
        if (m_outputLostHandler) {
            m_outputLostHandler(output);
        }
    }
    void reportError(const QString& item, const QString& reason)
    {
        if (m_errorHandler) {
            m_errorHandler(item, reason);
        }
    }

private:
    std::function<void(int)> m_handler;
    std::function<void(PlaybackProgress)> m_progressHandler;
    std::function<void(const QString&, const QString&)> m_errorHandler;
    std::function<void(const QString&)> m_outputLostHandler;
};

// A player whose sound goes to networked speakers through a stream of the speakers' server.
class StreamFed
{
public:
    virtual ~StreamFed() = default;
    // Feeds the named pipe the server reads ("" while there is none) from now on; the server
    // plays what it reads `leadMs` later, so a sound due at a second is fed that much before.
    virtual void feedInto(const QString& fifo, int leadMs) = 0;
};

// The transport controls of the player's bar on the main window.
class PlayerTransport
{
public:
    virtual ~PlayerTransport() = default;
    virtual bool isPaused() const = 0;
    virtual void setPaused(bool paused) = 0;
    // Seconds into the item now playing and its length; 0 when nothing plays.
    virtual double position() const = 0;
    virtual double duration() const = 0;
    virtual void seek(double seconds) = 0;
    // 0 … 100.
    virtual int volume() const = 0;
    virtual void setVolume(int volume) = 0;
};

} // namespace quorlin
