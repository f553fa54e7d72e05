#include "mpv_beeper.h"

namespace quorlin {

MpvBeeper::MpvBeeper(const QString& audioDevice, const QString& extraOptions)
    : m_mpv(audioDevice, extraOptions)
{
}

void MpvBeeper::beep()
{
    if (m_mpv.get()) {
        m_mpv.loadFile(QStringLiteral("av://lavfi:sine=frequency=880:duration=0.4"), "replace");
    }
}

void MpvBeeper::setAudioDevice(const QString& name)
{
    if (m_mpv.get()) {
        m_mpv.setProperty("audio-device", name.isEmpty() ? QStringLiteral("auto") : name);
    }
}

} // namespace quorlin
