#include "networked_zone_player.h"

#include "core/log.h"
#include "mpv_player.h"

#include <QDateTime>

namespace quorlin {
namespace {

// The speakers' server reads 16-bit stereo at 48 kHz from its pipes.
const QString kPipeOptions = QStringLiteral("ao=pcm ao-pcm-waveheader=no audio-format=s16 "
                                            "audio-samplerate=48000 audio-channels=stereo");
// A bell starts decoding this long before its sound enters the stream, so that it is there.
constexpr int kDecodeAheadMs = 150;

} // namespace

NetworkedZonePlayer::NetworkedZonePlayer(QString zone, QString extraOptions)
    : m_zone(std::move(zone)), m_extraOptions(std::move(extraOptions))
{
    m_early.setSingleShot(true);
    m_early.setTimerType(Qt::PreciseTimer);
    connect(&m_early, &QTimer::timeout, this, &NetworkedZonePlayer::startEarly);
}

NetworkedZonePlayer::~NetworkedZonePlayer()
{
    silence();
}

void NetworkedZonePlayer::feedInto(const QString& fifo, int leadMs)
{
    m_leadMs = leadMs;
    if (fifo.isEmpty()) {
        silence();
        m_mpv.reset();
        m_feeder.stopFeeding();
        m_fifo.clear();
        return;
    }
    if (const QString why = m_feeder.feed(fifo); !why.isEmpty()) {
        if (m_fifo != fifo) {
            qCWarning(logPlayer).noquote() << QStringLiteral("分区“%1”：%2").arg(m_zone, why);
        }
        silence();
        m_mpv.reset();
        m_fifo = fifo; // told once, not at every reading of the server
        return;
    }
    m_fifo = fifo;
    if (m_mpv || m_feeder.playerPipe().isEmpty()) {
        return;
    }
    m_mpv = std::make_unique<MpvPlayer>(
        QString(),
        QStringLiteral("%1 ao-pcm-file=%2 %3").arg(kPipeOptions, m_feeder.playerPipe(), m_extraOptions),
        MpvPlayer::OnLostOutput::Fail);
    m_mpv->setVolume(m_volume);
    m_mpv->setFullVolume(m_fullVolume);
    m_mpv->setPlayStateHandler([this](int state) { tell([this, state] { reportPlayState(state); }); });
    m_mpv->setProgressHandler([this](PlaybackProgress progress) { onProgress(progress); });
    m_mpv->setErrorHandler([this](const QString& item, const QString& reason) {
        ++m_itemsFailed;
        tell([this, item, reason] { reportError(item, reason); });
    });
    if (!m_mpv->open()) {
        qCWarning(logPlayer).noquote()
            << QStringLiteral("分区“%1”的播放器无法启动：%2").arg(m_zone, m_mpv->error());
    }
}

void NetworkedZonePlayer::onProgress(PlaybackProgress progress)
{
    const bool sounded = progress == PlaybackProgress::FirstSound || m_itemsFailed < m_playing.size();
    if (sounded && !std::exchange(m_toldSound, true)) {
        tell([this] { reportProgress(PlaybackProgress::FirstSound); });
    }
    if (progress == PlaybackProgress::PlayedThrough) {
        endWhenFedOut(m_playbacks);
    }
}

void NetworkedZonePlayer::endWhenFedOut(quint64 playback)
{
    if (playback != m_playbacks) {
        return; // stopped or replaced meanwhile
    }
    if (!m_feeder.fedOut()) {
        QTimer::singleShot(20, this, [this, playback] { endWhenFedOut(playback); });
        return;
    }
    // The speakers play what the server has one buffer later.
    QTimer::singleShot(m_leadMs, this, [this, playback] {
        if (playback == m_playbacks) {
            tell([this] { reportProgress(PlaybackProgress::PlayedThrough); });
        }
    });
}

void NetworkedZonePlayer::tell(std::function<void()> report)
{
    if (m_startedEarly) {
        m_heldBack.push_back(std::move(report));
    } else {
        report();
    }
}

void NetworkedZonePlayer::setPlaylist(const QStringList& items, int passes)
{
    m_items = items;
    m_passes = passes;
}

void NetworkedZonePlayer::prepare(const QStringList& items, int passes, qint64 dueAtMs)
{
    m_early.stop();
    if (m_startedEarly) {
        silence(); // a bell started early and then called off
    }
    m_prepared = items;
    m_preparedPasses = passes;
    if (!m_mpv) {
        return;
    }
    m_mpv->prepare(items, passes, dueAtMs);
    if (!items.isEmpty() && dueAtMs >= 0) {
        m_due = PipeFeeder::Clock::now() +
                std::chrono::milliseconds(dueAtMs - QDateTime::currentMSecsSinceEpoch());
        const auto untilStart = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_due - std::chrono::milliseconds(m_leadMs + kDecodeAheadMs) -
            PipeFeeder::Clock::now());
        m_early.start(std::max(0, int(untilStart.count())));
    }
}

void NetworkedZonePlayer::startEarly()
{
    if (!m_mpv) {
        return;
    }
    start(m_prepared, m_preparedPasses, m_due - std::chrono::milliseconds(m_leadMs));
    m_startedEarly = true;
}

void NetworkedZonePlayer::startPlaylist()
{
    m_early.stop();
    if (m_startedEarly && m_items == m_prepared && m_passes == m_preparedPasses) {
        // The bell started early for its second: what it told meanwhile is told now, once the
        // router has finished starting it, as a player's own reports are.
        m_startedEarly = false;
        m_prepared.clear();
        QMetaObject::invokeMethod(
            this,
            [this, held = std::exchange(m_heldBack, {}), playback = m_playbacks] {
                for (const std::function<void()>& report : held) {
                    if (playback == m_playbacks) {
                        report();
                    }
                }
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_items.isEmpty()) {
        silence();
        return;
    }
    if (!m_mpv) {
        failNow(m_fifo.isEmpty() ? QStringLiteral("分区“%1”还没有网络音箱服务器的声音流").arg(m_zone)
                                 : QStringLiteral("分区“%1”的播放器无法启动").arg(m_zone));
        return;
    }
    start(m_items, m_passes, PipeFeeder::Clock::now());
}

void NetworkedZonePlayer::start(const QStringList& items, int passes,
                                PipeFeeder::Clock::time_point at)
{
    silence();
    m_playing = items;
    m_toldSound = false;
    m_itemsFailed = 0;
    m_feeder.soundFrom(at);
    m_mpv->setPlaylist(items, passes);
    m_mpv->play();
}

void NetworkedZonePlayer::failNow(const QString& reason)
{
    // Told after the router has finished starting the request, as a player's own events are.
    QMetaObject::invokeMethod(
        this,
        [this, item = m_items.value(0), reason] {
            reportError(item, reason);
            reportProgress(PlaybackProgress::PlayedThrough);
        },
        Qt::QueuedConnection);
}

void NetworkedZonePlayer::stopNow()
{
    m_early.stop();
    silence();
}

void NetworkedZonePlayer::silence()
{
    ++m_playbacks;
    m_startedEarly = false;
    m_heldBack.clear();
    // What the player decoded ahead, and what it hands over as it closes its output, is thrown
    // away until the next sound starts.
    m_feeder.discard();
    if (m_mpv) {
        m_mpv->stop();
    }
}

QString NetworkedZonePlayer::currentMediaName() const
{
    return m_mpv ? m_mpv->currentMediaName() : QString();
}

bool NetworkedZonePlayer::isPlaying() const
{
    return m_mpv && m_mpv->isPlaying();
}

bool NetworkedZonePlayer::isPaused() const
{
    return m_paused;
}

void NetworkedZonePlayer::setPaused(bool paused)
{
    m_paused = paused;
    m_feeder.hold(paused); // what was decoded ahead waits too
    if (m_mpv) {
        m_mpv->setPaused(paused);
    }
}

double NetworkedZonePlayer::position() const
{
    return m_mpv ? m_mpv->position() : 0;
}

double NetworkedZonePlayer::duration() const
{
    return m_mpv ? m_mpv->duration() : 0;
}

void NetworkedZonePlayer::seek(double seconds)
{
    if (m_mpv) {
        m_feeder.discard(); // what was decoded ahead of the old place
        m_mpv->seek(seconds);
        m_feeder.soundFrom(PipeFeeder::Clock::now());
    }
}

void NetworkedZonePlayer::setVolume(int volume)
{
    m_volume = volume;
    if (m_mpv) {
        m_mpv->setVolume(volume);
    }
}

void NetworkedZonePlayer::setFullVolume(bool on)
{
    m_fullVolume = on;
    if (m_mpv) {
        m_mpv->setFullVolume(on);
    }
}

} // namespace quorlin
