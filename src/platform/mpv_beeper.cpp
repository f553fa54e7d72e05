#include "mpv_beeper.h"

#include "core/log.h"
#include "mpv_library.h"

namespace quorlin {
namespace {

const QString kTone = QStringLiteral("av://lavfi:sine=frequency=880:duration=0.4");

} // namespace

MpvBeeper::MpvBeeper(const QString& audioDevice, const QString& extraOptions)
    : m_audioDevice(audioDevice), m_extraOptions(extraOptions)
{
}

void MpvBeeper::beep()
{
    if (!m_mpv) {
        m_mpv = std::make_unique<MpvHandle>(m_audioDevice, m_extraOptions);
        if (m_mpv->get()) {
            m_mpv->drainEventsOn(this, [this] { drainEvents(); });
        }
    }
    if (!m_mpv->get()) {
        qCWarning(logPlayer).noquote() << "no pre-bell signal:" << m_mpv->error();
        return;
    }
    if (m_onDefaultInstead) {
        m_onDefaultInstead = false; // the chosen output may be back; if not, it falls back again
        useDevice(m_audioDevice);
    }
    m_mpv->loadFile(kTone, "replace");
}

// A tone that could not be played is said in the log; one whose chosen output failed to open
// sounds again at once on the default output.
void MpvBeeper::drainEvents()
{
    while (m_mpv && m_mpv->get()) {
        const mpv_event* event = mpvLibrary().wait_event(m_mpv->get(), 0);
        if (event->event_id == MPV_EVENT_NONE) {
            return;
        }
        if (event->event_id != MPV_EVENT_END_FILE) {
            continue;
        }
        const auto* end = static_cast<const mpv_event_end_file*>(event->data);
        if (end->reason != MPV_END_FILE_REASON_ERROR) {
            continue;
        }
        if (isOutputFailure(*event) && !m_audioDevice.isEmpty() && !m_onDefaultInstead) {
            m_onDefaultInstead = true;
            qCWarning(logPlayer).noquote()
                << QStringLiteral("pre-bell signal: sound output %1 cannot be opened; playing on "
                                  "the default output")
                       .arg(m_audioDevice);
            useDevice(QString());
            m_mpv->loadFile(kTone, "replace");
        } else {
            qCWarning(logPlayer).noquote()
                << "no pre-bell signal:" << mpvLibrary().error_string(end->error);
        }
    }
}

void MpvBeeper::useDevice(const QString& name)
{
    m_mpv->setProperty("audio-device", name.isEmpty() ? QStringLiteral("auto") : name);
}

void MpvBeeper::setAudioDevice(const QString& name)
{
    m_audioDevice = name; // for the instance, when it is made later
    m_onDefaultInstead = false;
    if (m_mpv && m_mpv->get()) {
        useDevice(name);
    }
}

} // namespace quorlin
