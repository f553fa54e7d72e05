#pragma once

#include "mpv_handle.h"
#include "schedule/edges.h"

#include <QObject>

#include <memory>

namespace quorlin {

// The pre-bell signal: a short tone through its own mpv instance on the bells' audio output, so
// it reaches the amplifier without touching the player's playlist or its play states. The
// instance is made at the first signal. When the chosen output cannot be opened the tone sounds
// on the default one, as the bells do, and the chosen one is tried again at the next signal.
class MpvBeeper : public QObject, public Beeper
{
    Q_OBJECT

public:
    MpvBeeper(const QString& audioDevice, const QString& extraOptions);
    void beep() override;
    // "" = the system's default output.
    void setAudioDevice(const QString& name);

private:
    void drainEvents();
    void useDevice(const QString& name);

    QString m_audioDevice;
    QString m_extraOptions;
    std::unique_ptr<MpvHandle> m_mpv;
    bool m_onDefaultInstead = false;
};

} // namespace quorlin
