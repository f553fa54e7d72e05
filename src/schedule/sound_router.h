#pragma once

#include "play_request.h"

#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace quorlin {

class Beeper;
class MediaPlayer;

// A zone's name and the player on its output.
struct ZonePlayer
{
    QString zone;
    MediaPlayer* player = nullptr;
};

// Every sound of the program is a request to the router, which alone commands the players: it
// decides by the pre-emption table, zone by zone, whether a request plays, stops what it
// replaces there and tells, by request id, its first sound, its failed items, its play states
// and its end. Each zone has a player of its own, so requests for different zones play at once;
// a school without zones has one player that every request plays on. The pre-bell signal has its
// own voice. UI thread only.
class SoundRouter : public QObject
{
    Q_OBJECT

public:
    SoundRouter(MediaPlayer& player, Beeper& signal, QObject* parent = nullptr);
    ~SoundRouter() override;

    // Plays on the zones' players from now on (what plays is stopped); none = the one player.
    void setZones(const std::vector<ZonePlayer>& zones);
    // Why the zone cannot sound now ("" when it can): a request for it fails there with this
    // reason, and its other zones play.
    void setZoneFault(const QString& zone, const QString& fault);

    // Plays the request and returns its id; 0 when the table refuses it in every one of its
    // zones, or when it has nothing to play (what played there is stopped all the same, as a new
    // choice of nothing to play). In a zone held by a higher request it fails there and says
    // why, and plays in its other zones. A request for zones the school does not have fails,
    // and says so.
    RequestId play(const PlayRequest& request);
    // Why a request from `source` for these zones would be refused in all of them now
    // ("紧急广播中"); "" when it would play somewhere.
    QString refusal(SoundSource source, const QStringList& zones) const;
    // Gets a bell's items ready in its zones ahead of its second; a play() of the same items and
    // passes then only has to start them. The players of other zones keep what they hold.
    // `dueAtMs`: the bell's second, in milliseconds since the epoch.
    void prepare(const QStringList& items, int passes, const QStringList& zones, qint64 dueAtMs);
    // Every player drops what it holds ready.
    void dropPrepared();
    // A sound on a player of its own (an audition in the tools window, an output's try-out): it
    // holds every zone; the table decides as for any request, and while it is what plays,
    // whatever replaces it stops it with `stop`. Returns 0 when it may not play now.
    RequestId playBeside(SoundSource source, std::function<void()> stop);
    // That player stopped, or played to its end, by itself.
    void besideEnded(RequestId id);
    // Stops the request in every zone where it still plays; `by` is who stopped it.
    void stop(RequestId id, const QString& by);
    // Stops whatever plays that ranks no higher than `as` would (a stop button stops no
    // emergency; the program's end stops everything).
    void stopAll(const QString& by, SoundSource as);

    // The request started last of those that play; 0 when none.
    RequestId current() const;
    // Whether the request still plays in one of its zones.
    bool plays(RequestId id) const { return m_requests.contains(id); }
    bool isPlaying() const;
    // Display name of the item the request plays now (in the first of its zones).
    QString mediaName(RequestId id) const;
    // Who asked for the request; none once it has ended.
    std::optional<SoundSource> sourceOf(RequestId id) const;
    // Whether a request of `source` plays in one of the zones.
    bool holds(SoundSource source) const;
    // The chosen outputs players stand in for with the default one; "" when none.
    QString lostOutput() const;

signals:
    // The request's first item began to sound in `zone` ("" for the one player of a school
    // without zones): told once for each of its zones.
    void sounded(RequestId id, const QString& zone);
    // The request ended in every zone it played in.
    void ended(RequestId id, const PlayEnd& end);
    // An item of the request could not be played in `zone`; the player goes on with the next one.
    void itemFailed(RequestId id, const QString& item, const QString& reason, const QString& zone);
    // A player's state (the values of PlayState) while it holds the request.
    void playStateChanged(RequestId id, int state);
    // The chosen output could not be opened; the default one plays instead.
    void outputLost(const QString& output);

private:
    // A zone's player and the request it holds.
    struct Lane
    {
        QString zone;
        MediaPlayer* player = nullptr;
        RequestId request = 0;
        bool sounded = false;
        QString fault = {};
    };
    struct Request
    {
        SoundSource source = SoundSource::Bell;
        bool sounded = false;
        int lanes = 0; // the zones it still plays in
        PlayEnd end;   // how its last zone ended so far
        std::function<void()> stopBeside; // set for a sound on a player of its own
    };

    void listen(std::size_t lane);
    void unlisten();
    // The lanes of the zones named; every lane for none.
    std::vector<std::size_t> lanesOf(const QStringList& zones) const;
    // What plays in the lane that `source` may not replace; none when it may play there.
    std::optional<SoundSource> holder(SoundSource source, std::size_t lane) const;
    // Whether the table lets `source` play now in every one of these lanes.
    bool mayPlay(SoundSource source, const std::vector<std::size_t>& lanes) const;
    // The lane's request stops there (told as stopped `by` once it has no zone left), and so does
    // the lane's player unless it is about to be given another playlist.
    void stopLane(std::size_t lane, const QString& by, bool stopPlayer = true);
    // The lane's request ended there as `end`.
    void leaveLane(std::size_t lane, PlayEnd end);
    RequestId start(SoundSource source, std::function<void()> stopBeside);

    MediaPlayer& m_main;
    Beeper& m_signal;
    std::vector<Lane> m_lanes;
    std::map<RequestId, Request> m_requests;
    RequestId m_lastId = 0;
};

} // namespace quorlin
