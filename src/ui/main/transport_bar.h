#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace quorlin {

class SoundRouter;
class PlayerTransport;

// The player's own control bar 播放器: play/pause, stop, position and volume.
class TransportBar : public QWidget
{
    Q_OBJECT

public:
    TransportBar(SoundRouter& sound, PlayerTransport& transport, QWidget* parent = nullptr);

private:
    void refresh();

    SoundRouter& m_sound;
    PlayerTransport& m_transport;
    QToolButton* m_pause;
    QToolButton* m_stop;
    QSlider* m_position;
    QSlider* m_volume;
    QLabel* m_time;
    QTimer m_refresh;
};

} // namespace quorlin
