/*
 * Plays the chime and then the microphone, or a given item, through the sound router as one
 * request, and follows that request to its end. m_request holds its id and is 0 when nobody
 * speaks. start() sets it, stop() only asks the router to stop, and the router's ended signal
 * clears it, so speaking() stays true until then.
 */
#include "live_announcement.h"

#include "core/alarm_tone.h"
#include "core/log.h"
#include "schedule/clock.h"
#include "schedule/sound_router.h"
#include "school_sound.h"

#include <QRegularExpression>

namespace quorlin {

LiveAnnouncement::LiveAnnouncement(QString programDir, SoundRouter& sound, const Clock& clock,
                                   std::function<QString()> microphone, QObject* parent)
    : QObject(parent), m_programDir(std::move(programDir)), m_sound(sound), m_clock(clock),
      m_microphone(std::move(microphone))
{
    connect(&m_sound, &SoundRouter::itemFailed, this,
            [this](RequestId id, const QString& item, const QString& reason, const QString& zone) {
                // The router's signals carry other requests too; 0 is checked by itself because it
                // would match m_request while idle.
                if (id == 0 || id != m_request) {
                    return;
                }
                // A failure of something other than the spoken item gives the plain reason, with
                // the zone in brackets if one is named.
                m_failure = item == m_item
                                ? QStringLiteral("无法打开话筒：") + reason
                                : (zone.isEmpty() ? reason : QStringLiteral("%1（%2）").arg(reason, zone));
                qCWarning(logCore).noquote() << "Live announcement:" << m_failure << item;
                emit failed(m_failure);
            });
    connect(&m_sound, &SoundRouter::ended, this, [this](RequestId id, const PlayEnd& end) {
        if (id == 0 || id != m_request) {
            return;
        }
        // Cleared before ended is emitted, so a listener already finds speaking() false.
        m_request = 0;
        const int seconds = int(m_since.secsTo(m_clock.now()));
        const QString how = end.how == PlayEnd::How::Stopped ? end.by : m_failure;
        qCInfo(logCore, "Live announcement by %s ended after %d s%s", qUtf8Printable(m_by),
               seconds, qUtf8Printable(how.isEmpty() ? QString() : QStringLiteral(": ") + how));
        emit ended(m_by, seconds, how);
    });
}

QString LiveAnnouncement::microphoneItem(const QString& source)
{
    // The name goes into the player's address: only what a source's name is made of.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_.:-]{1,200}$"));
    if (source.isEmpty()) {
        return QStringLiteral("av://pulse:default");
    }
    // A name such as "mic 1" has a space and gives "", which start() turns into a refusal.
    return name.match(source).hasMatch() ? QStringLiteral("av://pulse:") + source : QString();
}

QString LiveAnnouncement::start(const QStringList& zones, const QString& by, const QString& item)
{
    if (speaking()) {
        return QStringLiteral("正在讲话");
    }
    // The microphone is asked for only when no item is given, and anew at each such start, so a
    // changed setting counts from the next one.
    const QString source = item.isEmpty() ? m_microphone() : QString();
    const QString microphone = item.isEmpty() ? microphoneItem(source) : item;
    if (microphone.isEmpty()) {
        return QStringLiteral("话筒的名称不对：") + source;
    }
    if (const QString held = m_sound.refusal(SoundSource::Live, zones); !held.isEmpty()) {
        return held + QStringLiteral("，不能讲话");
    }
    const QString chime = schoolSound(m_programDir, QStringLiteral("广播提示音"), &chimeWav);
    // A failure left from the last announcement would otherwise be told as the reason this one
    // ended.
    m_failure.clear();
    m_item = microphone;
    m_by = by;
    m_zones = zones;
    m_since = m_clock.now();
    m_request = m_sound.play({SoundSource::Live, {chime, microphone}, 1, {}, zones});
    if (m_request == 0) {
        return QStringLiteral("无法开始讲话");
    }
    qCInfo(logCore, "Live announcement by %s into %s", qUtf8Printable(by),
           qUtf8Printable(zones.isEmpty() ? QStringLiteral("every zone") : zones.join(u',')));
    emit started(by, zones);
    return {};
}

void LiveAnnouncement::stop(const QString& by)
{
    if (speaking()) {
        m_sound.stop(m_request, by);
    }
}

} // namespace quorlin
