/*
 * Decides which sound may play in which zone and keeps players and requests in step. play() and
 * playBeside() ask holder() about the lanes concerned, clear them through stopLane(), then
 * register a request and write its id into each lane it got. From there the players' handlers
 * drive it: the first sound marks lane and request, and a lane's end goes through leaveLane(),
 * which counts down and emits ended() after the last one. Directly connected listeners run inside
 * these calls, so a request is erased before its end is told.
 */
#include "sound_router.h"

#include "edges.h"
#include "media_player.h"

#include <algorithm>
#include <utility>

namespace quorlin {

SoundRouter::SoundRouter(MediaPlayer& player, Beeper& signal, QObject* parent)
    : QObject(parent), m_main(player), m_signal(signal)
{
    // Leaves one unnamed lane on the main player, so m_lanes is never empty after construction and
    // front() in lanesOf() is valid.
    setZones({});
}

SoundRouter::~SoundRouter()
{
    // The handlers capture this, and the players are not owned here and can outlive the router;
    // they must still exist at this point.
    unlisten();
}

void SoundRouter::setZones(const std::vector<ZonePlayer>& zones)
{
    // Must come before the lanes are cleared: a request ends by counting down the lanes that hold
    // it, and without them ended() would not be told.
    stopAll(QStringLiteral("分区改变"), SoundSource::Emergency);
    unlisten();
    m_lanes.clear();
    for (const ZonePlayer& zone : zones) {
        m_lanes.push_back({zone.zone, zone.player});
    }
    if (m_lanes.empty()) {
        m_lanes.push_back({QString(), &m_main});
    }
    // Handlers find their lane by index, so they are set once the list is complete, and must be
    // set anew whenever it is rebuilt.
    for (std::size_t k = 0; k < m_lanes.size(); ++k) {
        listen(k);
    }
}

// A player tells only of the playback it holds now, which is its lane's request's.
void SoundRouter::listen(std::size_t k)
{
    MediaPlayer& player = *m_lanes[k].player;
    player.setProgressHandler([this, k](PlaybackProgress progress) {
        Lane& lane = m_lanes[k];
        const auto found = m_requests.find(lane.request);
        // An idle lane holds 0, an id start() never gives out, so a late report from a stopped
        // player ends here.
        if (found == m_requests.end()) {
            return;
        }
        if (progress == PlaybackProgress::PlayedThrough) {
            leaveLane(k, {lane.sounded ? PlayEnd::How::Finished : PlayEnd::How::Failed, {}});
            return;
        }
        found->second.sounded = true;
        if (!std::exchange(lane.sounded, true)) {
            emit sounded(found->first, lane.zone);
        }
    });
    player.setPlayStateHandler([this, k](int state) {
        emit playStateChanged(m_lanes[k].request, state);
    });
    player.setErrorHandler([this, k](const QString& item, const QString& reason) {
        emit itemFailed(m_lanes[k].request, item, reason, m_lanes[k].zone);
    });
    player.setOutputLostHandler([this](const QString& output) { emit outputLost(output); });
}

void SoundRouter::unlisten()
{
    for (Lane& lane : m_lanes) {
        lane.player->setProgressHandler({});
        lane.player->setPlayStateHandler({});
        lane.player->setErrorHandler({});
        lane.player->setOutputLostHandler({});
    }
}

void SoundRouter::setZoneFault(const QString& zone, const QString& fault)
{
    for (Lane& lane : m_lanes) {
        if (lane.zone == zone) {
            // Read at the next play() or prepare(); what already sounds in the zone goes on.
            lane.fault = fault;
        }
    }
}

std::vector<std::size_t> SoundRouter::lanesOf(const QStringList& zones) const
{
    // A school without zones plays every request on its one player, whatever a task chose.
    const bool everyZone = zones.isEmpty() || m_lanes.front().zone.isEmpty();
    std::vector<std::size_t> lanes;
    for (std::size_t k = 0; k < m_lanes.size(); ++k) {
        if (everyZone || zones.contains(m_lanes[k].zone)) {
            lanes.push_back(k);
        }
    }
    return lanes;
}

std::optional<SoundSource> SoundRouter::holder(SoundSource source, std::size_t k) const
{
    const Lane& lane = m_lanes[k];
    // A player can still sound after its request ended (a stopped bell's tail): the signal
    // asks the player itself.
    const auto found = m_requests.find(lane.request);
    const bool busy = found != m_requests.end() ||
                      (source == SoundSource::Signal && lane.player->isPlaying());
    // Sound without a request counts as the song desk's, for the table to judge.
    const SoundSource playing =
        found != m_requests.end() ? found->second.source : SoundSource::SongDesk;
    if (busy && preemption(playing, source) == Preemption::Refuse) {
        return playing;
    }
    return std::nullopt;
}

bool SoundRouter::mayPlay(SoundSource source, const std::vector<std::size_t>& lanes) const
{
    return std::none_of(lanes.begin(), lanes.end(),
                        [&](std::size_t k) { return holder(source, k).has_value(); });
}

QString SoundRouter::refusal(SoundSource source, const QStringList& zones) const
{
    const std::vector<std::size_t> lanes = lanesOf(zones);
    // The signal is all or nothing: one lane that refuses it is enough, where the other sources
    // here need only one free lane.
    if (source == SoundSource::Signal) {
        return mayPlay(source, lanes) ? QString() : heldBy(SoundSource::SongDesk);
    }
    std::optional<SoundSource> highest;
    for (const std::size_t k : lanes) {
        const std::optional<SoundSource> held = holder(source, k);
        if (!held) {
            return {};
        }
        // True when the sound held here could replace the highest so far, which makes it the
        // higher of the two.
        if (!highest || preemption(*highest, *held) == Preemption::Replace) {
            highest = held;
        }
    }
    // With no lanes at all nothing refuses, so a request for unknown zones passes here and fails
    // in play().
    return highest ? heldBy(*highest) : QString();
}

RequestId SoundRouter::start(SoundSource source, std::function<void()> stopBeside)
{
    const RequestId id = ++m_lastId;
    m_requests[id] = {source, false, 0, {}, std::move(stopBeside)};
    return id;
}

RequestId SoundRouter::play(const PlayRequest& request)
{
    std::vector<std::size_t> lanes = lanesOf(request.zones);
    if (request.source == SoundSource::Signal) {
        if (!mayPlay(request.source, lanes)) {
            return 0;
        }
        m_signal.beep(); // its own voice, beside the players
        // Takes an id but no entry in m_requests: plays() is false for it at once and no ended()
        // follows.
        return ++m_lastId;
    }
    if (!refusal(request.source, request.zones).isEmpty()) {
        return 0;
    }
    // Zones held by a higher request, and zones that cannot sound now, fail there.
    std::vector<std::pair<QString, QString>> failures; // zone, why
    // Runs before anything is stopped, so lanes taken out here keep what they play. With zones A,
    // B and C, A held by a higher sound and B faulty, only C stays and two failures are kept to be
    // told.
    std::erase_if(lanes, [&](std::size_t k) {
        const Lane& lane = m_lanes[k];
        if (const std::optional<SoundSource> held = holder(request.source, k)) {
            failures.emplace_back(lane.zone,
                                  QStringLiteral("分区“%1”%2").arg(lane.zone, heldBy(*held)));
            return true;
        }
        if (!lane.fault.isEmpty()) {
            failures.emplace_back(lane.zone, lane.fault);
            return true;
        }
        return false;
    });
    // A player given a new playlist replaces what it plays itself, and as fast as it can; one
    // given nothing is stopped.
    for (const std::size_t k : lanes) {
        stopLane(k, replacedBy(request.source), request.items.isEmpty());
    }
    if (request.items.isEmpty()) {
        return 0;
    }
    const RequestId id = start(request.source, {});
    // Zones it cannot play in fail there, told once the caller knows the request, as a
    // player tells its failures.
    if (lanes.empty() && failures.empty()) {
        const QString zones = request.zones.join(u'、');
        failures.emplace_back(zones, QStringLiteral("分区“%1”不存在").arg(zones));
    }
    if (!failures.empty()) {
        // A request that plays nowhere stays known until then, so that its failures are its own.
        QMetaObject::invokeMethod(
            this,
            [this, id, failures, endsHere = lanes.empty()] {
                for (const auto& [zone, why] : failures) {
                    emit itemFailed(id, QString(), why, zone);
                }
                if (endsHere) {
                    m_requests.erase(id);
                    emit ended(id, {PlayEnd::How::Failed, {}});
                }
            },
            Qt::QueuedConnection);
    }
    if (lanes.empty()) {
        return id;
    }
    // Set before the first player starts: a lane that ended at once would otherwise count down
    // from 0 and end the whole request.
    m_requests[id].lanes = int(lanes.size());
    for (const std::size_t k : lanes) {
        Lane& lane = m_lanes[k];
        lane.request = id;
        lane.sounded = false;
        // Set at each start, or a bell after an emergency would keep the emergency's setting.
        lane.player->setFullVolume(request.source == SoundSource::Emergency);
        lane.player->setPlaylist(request.items, request.passes);
        lane.player->play();
    }
    return id;
}

RequestId SoundRouter::playBeside(SoundSource source, std::function<void()> stop)
{
    const std::vector<std::size_t> lanes = lanesOf({});
    if (!mayPlay(source, lanes)) {
        return 0;
    }
    for (const std::size_t k : lanes) {
        stopLane(k, replacedBy(source));
    }
    const RequestId id = start(source, std::move(stop));
    Request& request = m_requests[id];
    // Marked by hand, since the lanes' players do not play this sound; sounded() is not emitted
    // for it.
    request.sounded = true;
    request.lanes = int(lanes.size());
    for (const std::size_t k : lanes) {
        m_lanes[k].request = id;
        m_lanes[k].sounded = true;
    }
    return id;
}

void SoundRouter::besideEnded(RequestId id)
{
    for (std::size_t k = 0; k < m_lanes.size(); ++k) {
        // Idle lanes hold 0, so an id of 0 must match none. For a sound over three lanes the count
        // falls to 2, 1, 0 and ended() is told at the third.
        if (id != 0 && m_lanes[k].request == id) {
            leaveLane(k, {PlayEnd::How::Finished, {}});
        }
    }
}

void SoundRouter::prepare(const QStringList& items, int passes, const QStringList& zones,
                          qint64 dueAtMs)
{
    for (const std::size_t k : lanesOf(zones)) {
        if (!m_lanes[k].fault.isEmpty()) {
            continue; // it will not play there
        }
        m_lanes[k].player->prepare(items, passes, dueAtMs);
    }
}

void SoundRouter::dropPrepared()
{
    for (Lane& lane : m_lanes) {
        lane.player->prepare({}, 0, -1);
    }
}

void SoundRouter::stop(RequestId id, const QString& by)
{
    for (std::size_t k = 0; k < m_lanes.size(); ++k) {
        if (id != 0 && m_lanes[k].request == id) {
            stopLane(k, by);
        }
    }
}

void SoundRouter::stopAll(const QString& by, SoundSource as)
{
    for (std::size_t k = 0; k < m_lanes.size(); ++k) {
        const auto found = m_requests.find(m_lanes[k].request);
        // Idle lanes are stopped too, as a player can sound on after its request has ended.
        if (found == m_requests.end() ||
            preemption(found->second.source, as) == Preemption::Replace) {
            stopLane(k, by);
        }
    }
}

void SoundRouter::stopLane(std::size_t k, const QString& by, bool stopPlayer)
{
    const auto found = m_requests.find(m_lanes[k].request);
    if (found != m_requests.end() && found->second.stopBeside) {
        // A player of its own holds every zone: it stops everywhere at once.
        const std::function<void()> stopBeside = std::exchange(found->second.stopBeside, {});
        // Copied because the last leaveLane() erases the request and leaves found invalid;
        // stopBeside was moved out before that too.
        const RequestId id = found->first;
        for (std::size_t j = 0; j < m_lanes.size(); ++j) {
            if (m_lanes[j].request == id) {
                leaveLane(j, {PlayEnd::How::Stopped, by});
            }
        }
        // Called last, when no lane holds the id: if it reports back through besideEnded(),
        // nothing is ended twice.
        stopBeside();
    } else {
        leaveLane(k, {PlayEnd::How::Stopped, by});
    }
    if (stopPlayer) {
        m_lanes[k].player->stop();
    }
}

void SoundRouter::leaveLane(std::size_t k, PlayEnd end)
{
    // Freed first, so a listener to ended() can start a new request in this lane.
    const RequestId id = std::exchange(m_lanes[k].request, 0);
    const auto found = m_requests.find(id);
    if (found == m_requests.end()) {
        return;
    }
    Request& request = found->second;
    // A request ends as its last zone ended, failed only when it never sounded anywhere.
    request.end = end;
    if (--request.lanes > 0) {
        return;
    }
    // Two zones, one finishing and then one failing: the last end is Failed, but the request did
    // sound, so Finished is told.
    if (request.end.how == PlayEnd::How::Failed && request.sounded) {
        request.end = {PlayEnd::How::Finished, {}};
    }
    const PlayEnd told = request.end;
    // Erased before the signal, so plays(id) is already false for listeners; told is a copy
    // because request dies here.
    m_requests.erase(found);
    emit ended(id, told);
}

RequestId SoundRouter::current() const
{
    // Ids only grow and the map is sorted by them, so the last key is the newest. A request that
    // plays nowhere counts until its queued end.
    return m_requests.empty() ? 0 : m_requests.rbegin()->first;
}

bool SoundRouter::isPlaying() const
{
    for (const Lane& lane : m_lanes) {
        if (lane.player->isPlaying()) {
            return true;
        }
    }
    return false;
}

QString SoundRouter::mediaName(RequestId id) const
{
    for (const Lane& lane : m_lanes) {
        if (lane.request == id) {
            return lane.player->currentMediaName();
        }
    }
    return {};
}

std::optional<SoundSource> SoundRouter::sourceOf(RequestId id) const
{
    const auto found = m_requests.find(id);
    return found == m_requests.end() ? std::nullopt : std::optional(found->second.source);
}

bool SoundRouter::holds(SoundSource source) const
{
    // An idle lane gives an empty optional, which equals no source.
    return std::any_of(m_lanes.begin(), m_lanes.end(),
                       [this, source](const Lane& lane) { return sourceOf(lane.request) == source; });
}

QString SoundRouter::lostOutput() const
{
    QStringList lost;
    for (const Lane& lane : m_lanes) {
        if (const QString output = lane.player->lostOutput();
            !output.isEmpty() && !lost.contains(output)) {
            lost.append(output);
        }
    }
    return lost.join(u'、');
}

} // namespace quorlin
