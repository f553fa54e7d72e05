#pragma once

#include "core/zones.h"
#include "services/speakers/snapcast_status.h"

#include <QObject>
#include <QThread>

#include <vector>

namespace quorlin {

class SnapcastControl;
class SoundRouter;
class StreamFed;

// The networked zones kept served while the program runs: the speakers' server is watched on a
// thread of its own; each zone's player is fed into its stream, the router knows which zones
// cannot sound now and why, and the caretaker is told once when a zone or a speaker box goes
// and when it comes back.
class SpeakerLinks : public QObject
{
    Q_OBJECT

public:
    struct Fed
    {
        QString zone;
        StreamFed* player = nullptr;
    };
    SpeakerLinks(const SpeakerServer& server, const std::vector<Zone>& zones, std::vector<Fed> fed,
                 SoundRouter& router);
    ~SpeakerLinks() override;

    // Each networked zone as last found; empty before the server was first read.
    const std::vector<ZoneLink>& links() const { return m_links; }

signals:
    void notice(const QString& text);
    void changed();

private:
    void onLinked(const std::vector<ZoneLink>& links);
    void tellChanges(const ZoneLink& was, const ZoneLink& now);

    int m_leadMs;
    std::vector<Fed> m_fed;
    SoundRouter& m_router;
    QThread m_thread;
    SnapcastControl* m_control; // lives on m_thread
    std::vector<ZoneLink> m_links;
};

} // namespace quorlin
