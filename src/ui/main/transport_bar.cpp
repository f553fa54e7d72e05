/*
 * Joins the player's buttons and sliders to the sound router, which knows who holds the sound, and
 * to the transport, which pauses, seeks and sets the volume. User actions go out at once through
 * the connections, while the display follows by polling: refresh runs every 500 ms.
 */
#include "transport_bar.h"

#include "core/clock_text.h"
#include "schedule/media_player.h"
#include "schedule/sound_router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorlin {

TransportBar::TransportBar(SoundRouter& sound, PlayerTransport& transport, QWidget* parent)
    : QWidget(parent), m_sound(sound), m_transport(transport), m_pause(new QToolButton(this)),
      m_stop(new QToolButton(this)), m_position(new QSlider(Qt::Horizontal, this)),
      m_volume(new QSlider(Qt::Horizontal, this)), m_time(new QLabel(this))
{
    setObjectName(QStringLiteral("播放器"));
    setAutoFillBackground(true);
    m_pause->setObjectName(QStringLiteral("播放器_暂停"));
    m_pause->setToolTip(QStringLiteral("暂停/继续"));
    m_stop->setObjectName(QStringLiteral("播放器_停止"));
    m_stop->setToolTip(QStringLiteral("停止"));
    m_stop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    m_position->setObjectName(QStringLiteral("播放器_进度"));
    m_volume->setObjectName(QStringLiteral("播放器_音量"));
    m_volume->setRange(0, 100);
    m_volume->setToolTip(QStringLiteral("音量"));
    m_time->setObjectName(QStringLiteral("播放器_时间"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_pause);
    top->addWidget(m_stop);
    top->addWidget(m_time, 1);
    top->addWidget(m_volume, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(m_position);

    connect(m_pause, &QToolButton::clicked, this, [this] {
        // Asked again here because the button is disabled only at the next refresh and can still
        // be pressed shortly after an emergency starts.
        if (!m_sound.holds(SoundSource::Emergency)) {
            m_transport.setPaused(!m_transport.isPaused());
        }
    });
    connect(m_stop, &QToolButton::clicked, this,
            [this] { m_sound.stopAll(QStringLiteral("停止按钮"), SoundSource::Bell); });
    // Seeks on release and not on a change of value, since refresh moves the slider itself and
    // would otherwise trigger a seek.
    connect(m_position, &QSlider::sliderReleased, this,
            [this] { m_transport.seek(m_position->value()); });
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) { m_transport.setVolume(v); });
    connect(&m_refresh, &QTimer::timeout, this, &TransportBar::refresh);
    // Comes after setRange, as a slider clamps its value to its range.
    m_volume->setValue(m_transport.volume());
    m_refresh.start(500);
    refresh();
}

void TransportBar::refresh()
{
    // The alarm is not paused or wound by hand: only its own stop ends it.
    const bool emergency = m_sound.holds(SoundSource::Emergency);
    m_pause->setEnabled(!emergency);
    m_position->setEnabled(!emergency);
    const bool playing = m_sound.isPlaying();
    m_pause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    const int length = int(m_transport.duration());
    const int at = int(m_transport.position());
    // The range goes first, or a position beyond the previous length would be clamped to it.
    m_position->setRange(0, length);
    // While the user drags the handle it is left alone, so it does not jump back to the playing
    // position.
    if (!m_position->isSliderDown()) {
        m_position->setValue(at);
    }
    m_time->setText(length > 0 ? FormatClock(at) + u'/' + FormatClock(length) : QString());
}

} // namespace quorlin
