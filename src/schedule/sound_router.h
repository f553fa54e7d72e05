#pragma once

#include "play_request.h"

#include <QObject>

#include <functional>

namespace quorlin {

class Beeper;
class MediaPlayer;

// Every sound of the program is a request to the router, which alone commands the players: it
// decides by the pre-emption table whether a request plays, stops what it replaces and tells,
// by request id, its first sound, its failed items, its play states and its end. One output
// today: the media player with its armed second deck, and the pre-bell signal's own voice.
// UI thread only.
class SoundRouter : public QObject
{
    Q_OBJECT

public:
    SoundRouter(MediaPlayer& player, Beeper& signal, QObject* parent = nullptr);
    ~SoundRouter() override;

    // Plays the request and returns its id; 0 when the table refuses it, or when it has nothing
    // to play (what played is stopped all the same, as a new choice of nothing to play).
    RequestId play(const PlayRequest& request);
    // Gets a bell's items ready ahead of its second; a play() of the same items and passes then
    // only has to start them. An empty list drops what was prepared.
    void prepare(const QStringList& items, int passes);
    // A sound on a player of its own (an audition in the tools window, an output's try-out):
    // the table decides as for any request, and while it is what plays, whatever replaces it
    // stops it with `stop`. Returns 0 when it may not play now.
    RequestId playBeside(SoundSource source, std::function<void()> stop);
    // That player stopped, or played to its end, by itself.
    void besideEnded(RequestId id);
    // Stops the request if it still plays; `by` is who stopped it.
    void stop(RequestId id, const QString& by);
    // Stops whatever plays (a stop button, the program's end).
    void stopAll(const QString& by);

    // The request the player holds; 0 when none.
    RequestId current() const { return m_current.id; }
    bool isPlaying() const;
    // Display name of the item now playing.
    QString currentMediaName() const;
    // The chosen output the player stands in for with the default one; "" when none.
    QString lostOutput() const;

signals:
    // The request's first item began to sound.
    void sounded(RequestId id);
    void ended(RequestId id, const PlayEnd& end);
    // An item of the request could not be played; the player goes on with the next one.
    void itemFailed(RequestId id, const QString& item, const QString& reason);
    // The player's state (the values of PlayState) while it holds the request.
    void playStateChanged(RequestId id, int state);
    // The chosen output could not be opened; the default one plays instead.
    void outputLost(const QString& output);

private:
    void endCurrent(PlayEnd end);
    // Whatever plays stops, told as stopped `by`: the player, and a sound played beside it.
    void stopCurrent(const QString& by);
    // Whether the table lets `source` play now.
    bool mayPlay(SoundSource source) const;

    struct Current
    {
        RequestId id = 0;
        SoundSource source = SoundSource::Bell;
        bool sounded = false;
        std::function<void()> stopBeside; // set for a sound on a player of its own
    };

    MediaPlayer& m_player;
    Beeper& m_signal;
    Current m_current;
    RequestId m_lastId = 0;
};

} // namespace quorlin
