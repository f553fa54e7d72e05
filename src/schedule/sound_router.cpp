#include "sound_router.h"

#include "edges.h"
#include "media_player.h"

#include <utility>

namespace quorlin {

SoundRouter::SoundRouter(MediaPlayer& player, Beeper& signal, QObject* parent)
    : QObject(parent), m_player(player), m_signal(signal)
{
    // The player tells only of the playback it holds now, which is the current request's.
    m_player.setProgressHandler([this](PlaybackProgress progress) {
        if (m_current.id == 0) {
            return;
        }
        if (progress == PlaybackProgress::PlayedThrough) {
            endCurrent({m_current.sounded ? PlayEnd::How::Finished : PlayEnd::How::Failed, {}});
        } else if (!std::exchange(m_current.sounded, true)) {
            emit sounded(m_current.id);
        }
    });
    m_player.setPlayStateHandler(
        [this](int state) { emit playStateChanged(m_current.id, state); });
    m_player.setErrorHandler([this](const QString& item, const QString& reason) {
        emit itemFailed(m_current.id, item, reason);
    });
    m_player.setOutputLostHandler([this](const QString& output) { emit outputLost(output); });
}

SoundRouter::~SoundRouter()
{
    m_player.setProgressHandler({});
    m_player.setPlayStateHandler({});
    m_player.setErrorHandler({});
    m_player.setOutputLostHandler({});
}

bool SoundRouter::mayPlay(SoundSource source) const
{
    // The player can still sound after its request ended (a stopped bell's tail): the signal
    // asks the player itself.
    const bool busy = m_current.id != 0 || (source == SoundSource::Signal && m_player.isPlaying());
    const SoundSource playing = m_current.id != 0 ? m_current.source : SoundSource::SongDesk;
    return !busy || preemption(playing, source) == Preemption::Replace;
}

RequestId SoundRouter::play(const PlayRequest& request)
{
    if (!mayPlay(request.source)) {
        return 0;
    }
    if (request.source == SoundSource::Signal) {
        m_signal.beep(); // its own voice, beside the player
        return ++m_lastId;
    }
    stopCurrent(replacedBy(request.source));
    if (request.items.isEmpty()) {
        return 0;
    }
    m_current = {++m_lastId, request.source, false, {}};
    m_player.setPlaylist(request.items, request.passes);
    m_player.play();
    return m_current.id;
}

RequestId SoundRouter::playBeside(SoundSource source, std::function<void()> stop)
{
    if (!mayPlay(source)) {
        return 0;
    }
    stopCurrent(replacedBy(source));
    m_current = {++m_lastId, source, true, std::move(stop)};
    return m_current.id;
}

void SoundRouter::besideEnded(RequestId id)
{
    if (id != 0 && id == m_current.id) {
        endCurrent({PlayEnd::How::Finished, {}});
    }
}

void SoundRouter::prepare(const QStringList& items, int passes)
{
    m_player.prepare(items, passes);
}

void SoundRouter::stop(RequestId id, const QString& by)
{
    if (id != 0 && id == m_current.id) {
        stopAll(by);
    }
}

void SoundRouter::stopAll(const QString& by)
{
    stopCurrent(by);
}

void SoundRouter::stopCurrent(const QString& by)
{
    const std::function<void()> stopBeside = m_current.stopBeside;
    endCurrent({PlayEnd::How::Stopped, by});
    if (stopBeside) {
        stopBeside();
    }
    m_player.stop();
}

void SoundRouter::endCurrent(PlayEnd end)
{
    if (const RequestId id = std::exchange(m_current, {}).id; id != 0) {
        emit ended(id, end);
    }
}

bool SoundRouter::isPlaying() const
{
    return m_player.isPlaying();
}

QString SoundRouter::currentMediaName() const
{
    return m_player.currentMediaName();
}

QString SoundRouter::lostOutput() const
{
    return m_player.lostOutput();
}

} // namespace quorlin
