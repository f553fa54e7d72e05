#pragma once

#include "mpv_handle.h"
#include "schedule/edges.h"

namespace quorlin {

// The pre-bell signal: a short tone through its own mpv instance on the bells' audio output, so
// it reaches the amplifier without touching the player's playlist or its play states.
class MpvBeeper : public Beeper
{
public:
    MpvBeeper(const QString& audioDevice, const QString& extraOptions);
    void beep() override;
    // "" = the system's default output.
    void setAudioDevice(const QString& name);

private:
    MpvHandle m_mpv;
};

} // namespace quorlin
