#include "networked_zone_player.h"

#include "core/log.h"
#include "mpv_player.h"

#include <QDateTime>
#include <QRegularExpression>

namespace quorlin {
namespace {

// The speakers' server reads 16-bit stereo at 48 kHz from its pipes.
const QString kPipeOptions = QStringLiteral("ao=pcm ao-pcm-waveheader=no audio-format=s16 "
                                            "audio-samplerate=48000 audio-channels=stereo");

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
        m_pipe.close();
        m_fifo.clear();
        return;
    }
    const bool samePipe = fifo == m_fifo && m_pipe.isOpen();
    if (const QString why = m_pipe.open(fifo); !why.isEmpty()) {
        qCWarning(logPlayer).noquote() << QStringLiteral("分区“%1”：%2").arg(m_zone, why);
        m_mpv.reset();
        m_fifo.clear();
        return;
    }
    if (samePipe && m_mpv) {
        return;
    }
    if (fifo.contains(QRegularExpression(QStringLiteral("\\s")))) {
        qCWarning(logPlayer).noquote()
            << QStringLiteral("分区“%1”：管道路径 %2 含空白，无法使用").arg(m_zone, fifo);
        m_pipe.close();
        return;
    }
    silence();
    m_fifo = fifo;
    m_mpv = std::make_unique<MpvPlayer>(
        QString(), QStringLiteral("%1 ao-pcm-file=%2 %3").arg(kPipeOptions, fifo, m_extraOptions),
        MpvPlayer::OnLostOutput::Fail);
    m_mpv->setVolume(m_volume);
    m_mpv->setPlayStateHandler([this](int state) { tell([this, state] { reportPlayState(state); }); });
    m_mpv->setProgressHandler(
        [this](PlaybackProgress progress) { tell([this, progress] { reportProgress(progress); }); });
    m_mpv->setErrorHandler([this](const QString& item, const QString& reason) {
        tell([this, item, reason] { reportError(item, reason); });
    });
    if (!m_mpv->open()) {
        qCWarning(logPlayer).noquote()
            << QStringLiteral("分区“%1”的播放器无法启动：%2").arg(m_zone, m_mpv->error());
    }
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

void NetworkedZonePlayer::prepare(const QStringList& items, int passes, int dueInMs)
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
    m_mpv->prepare(items, passes, dueInMs);
    if (!items.isEmpty() && dueInMs >= 0) {
        m_early.start(std::max(0, dueInMs - m_leadMs));
    }
}

void NetworkedZonePlayer::startEarly()
{
    if (!m_mpv) {
        return;
    }
    silence();
    ++m_starts;
    m_startedEarly = true;
    m_mpv->setPlaylist(m_prepared, m_preparedPasses);
    m_mpv->play();
}

void NetworkedZonePlayer::startPlaylist()
{
    m_early.stop();
    if (m_startedEarly && m_items == m_prepared && m_passes == m_preparedPasses) {
        // The bell started early for its second: what it told meanwhile is told now.
        m_startedEarly = false;
        m_prepared.clear();
        for (const std::function<void()>& report : std::exchange(m_heldBack, {})) {
            report();
        }
        return;
    }
    silence();
    if (m_items.isEmpty()) {
        return;
    }
    if (!m_mpv) {
        failNow(m_fifo.isEmpty() ? QStringLiteral("分区“%1”还没有网络音箱服务器的声音流").arg(m_zone)
                                 : QStringLiteral("分区“%1”的播放器无法启动").arg(m_zone));
        return;
    }
    ++m_starts;
    m_mpv->setPlaylist(m_items, m_passes);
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
    m_startedEarly = false;
    m_heldBack.clear();
    if (!m_mpv) {
        return;
    }
    // Room in the pipe first: a player waiting to write would hold up its stop.
    m_pipe.drain();
    m_mpv->stop();
    m_pipe.drain();
    // mpv hands over what it still held as it closes its output, after the stop returned: the
    // server reads in real time, so taking it back a little later still keeps it off the
    // speakers, unless a new sound has started since.
    for (const int laterMs : {20, 100, 300}) {
        QTimer::singleShot(laterMs, this, [this, starts = m_starts] {
            if (starts == m_starts) {
                m_pipe.drain();
            }
        });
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
        m_pipe.drain();
        m_mpv->seek(seconds);
    }
}

void NetworkedZonePlayer::setVolume(int volume)
{
    m_volume = volume;
    if (m_mpv) {
        m_mpv->setVolume(volume);
    }
}

} // namespace quorlin
