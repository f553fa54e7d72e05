#include "mpv_beeper.h"

#include "core/log.h"

namespace quorlin {

MpvBeeper::MpvBeeper(const QString& audioDevice, const QString& extraOptions)
    : m_audioDevice(audioDevice), m_extraOptions(extraOptions)
{
}

MpvBeeper::~MpvBeeper() = default;

void MpvBeeper::beep()
{
    if (!m_mpv) {
        m_mpv = std::make_unique<MpvHandle>(m_audioDevice, m_extraOptions);
    }
    if (!m_mpv->get()) {
        qCWarning(logPlayer).noquote() << "no pre-bell signal:" << m_mpv->error();
        return;
    }
    m_mpv->loadFile(QStringLiteral("av://lavfi:sine=frequency=880:duration=0.4"), "replace");
}

void MpvBeeper::setAudioDevice(const QString& name)
{
    m_audioDevice = name; // for the instance, when it is made later
    if (m_mpv && m_mpv->get()) {
        m_mpv->setProperty("audio-device", name.isEmpty() ? QStringLiteral("auto") : name);
    }
}

} // namespace quorlin
