#pragma once

#include "schedule/play_request.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>

namespace quorlin {

class Clock;
class SoundRouter;

// A live announcement: the chime, then the machine's microphone (or the sound the office page
// sends) played into the zones chosen, until stopped. It ranks above the bells, so a bell due meanwhile in those zones is skipped;
// an emergency cuts it. UI thread only.
class LiveAnnouncement : public QObject
{
    Q_OBJECT

public:
    // `microphone` tells, at each start, the sound server's source to speak from ("" = its
    // default one).
    LiveAnnouncement(QString programDir, SoundRouter& sound, const Clock& clock,
                     std::function<QString()> microphone, QObject* parent = nullptr);

    // Starts speaking into `zones` (none = every zone); `by` is who speaks (窗口, 网页). `item` is
    // what the player plays after the chime; none = the microphone. Returns why not, in the
    // user's words ("" when it started).
    QString start(const QStringList& zones, const QString& by, const QString& item = {});
    void stop(const QString& by);
    bool speaking() const { return m_request != 0; }
    const QStringList& zones() const { return m_zones; }

    // What the microphone is to the player: the sound server's source ("" = the default one);
    // "" when the name is not one a source can have.
    static QString microphoneItem(const QString& source);

signals:
    void started(const QString& by, const QStringList& zones);
    // It ended after `seconds`; `how` says who stopped it, or why it failed.
    void ended(const QString& by, int seconds, const QString& how);
    // The microphone or a zone could not be played: why, told at once.
    void failed(const QString& reason);

private:
    QString m_programDir;
    SoundRouter& m_sound;
    const Clock& m_clock;
    std::function<QString()> m_microphone;
    RequestId m_request = 0;
    QString m_item; // what is spoken through
    QString m_by;
    QStringList m_zones;
    QDateTime m_since;
    QString m_failure;
};

} // namespace quorlin
