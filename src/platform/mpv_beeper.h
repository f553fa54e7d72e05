#pragma once

#include "mpv_handle.h"
#include "schedule/edges.h"

#include <memory>

namespace quorlin {

// The pre-bell signal: a short tone through its own mpv instance on the bells' audio output, so
// it reaches the amplifier without touching the player's playlist or its play states. The
// instance is made at the first signal.
class MpvBeeper : public Beeper
{
public:
    MpvBeeper(const QString& audioDevice, const QString& extraOptions);
    ~MpvBeeper() override;
    void beep() override;
    // "" = the system's default output.
    void setAudioDevice(const QString& name);

private:
    QString m_audioDevice;
    QString m_extraOptions;
    std::unique_ptr<MpvHandle> m_mpv;
};

} // namespace quorlin
