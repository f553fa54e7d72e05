/*
 * Turns the orders to prepare, stop and play into lines of text in the caller's log, while
 * progress is reported only when a test calls for it.
 */
#pragma once

#include "schedule/media_player.h"

#include <QStringList>

namespace quorlin::test {

// A zone's player: what it was told, under the zone's name.
class ZoneSpeaker : public MediaPlayer
{
public:
    ZoneSpeaker(QString zone, QStringList& log) : m_zone(std::move(zone)), m_log(log) {}
    void setPlaylist(const QStringList& items, int) override { m_items = items; }
    void prepare(const QStringList& items, int, qint64) override
    {
        // Zone "A" with items x and y logs "A prepare x,y"; an empty list logs "A drop". The
        // playlist that startPlaylist() logs stays unchanged.
        m_log.append(m_zone + (items.isEmpty() ? " drop" : " prepare " + items.join(',')));
    }
    // value(0) gives an empty name, not an out-of-range access, when no playlist is set.
    QString currentMediaName() const override { return m_items.value(0); }
    bool isPlaying() const override { return false; }
    void sound() { reportProgress(PlaybackProgress::FirstSound); }
    void playThrough() { reportProgress(PlaybackProgress::PlayedThrough); }

protected:
    void stopNow() override { m_log.append(m_zone + " stop"); }
    void startPlaylist() override { m_log.append(m_zone + " play " + m_items.join(',')); }

private:
    QString m_zone;
    // The list must outlive this player; players sharing one list show their order across zones.
    QStringList& m_log;
    QStringList m_items;
};

} // namespace quorlin::test
