/*
 * Runs the speaker server's control on its own thread and passes its reports to the players, the
 * router and the caretaker. A report arrives by signal in onLinked(), on this object's thread, and
 * is compared with m_links, the one before, so that only changes are told. The players in m_fed
 * are not owned and must outlive this object, whose destructor still calls them.
 */
#include "speaker_links.h"

#include "core/log.h"
#include "schedule/media_player.h"
#include "schedule/sound_router.h"
#include "services/speakers/snapcast_control.h"

#include <QDateTime>

#include <algorithm>

namespace quorlin {

SpeakerLinks::SpeakerLinks(const SpeakerServer& server, const std::vector<Zone>& zones,
                           std::vector<Fed> fed, SoundRouter& router)
    : m_leadMs(server.bufferMs), m_fed(std::move(fed)), m_router(router),
      m_control(new SnapcastControl(server, zones))
{
    // Until the first report the zones carry a fault, so the router has a reason for their silence
    // from the start.
    for (const Fed& zone : m_fed) {
        m_router.setZoneFault(zone.zone, QStringLiteral("网络音箱服务器还没有回应"));
    }
    m_thread.setObjectName(QStringLiteral("speakers"));
    // The control has no parent, as moveToThread() requires, so the thread's finished signal is
    // what deletes it.
    m_control->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_control, &QObject::deleteLater);
    connect(m_control, &SnapcastControl::linked, this, &SpeakerLinks::onLinked);
    connect(&m_thread, &QThread::started, m_control, &SnapcastControl::start);
    m_thread.start();
}

SpeakerLinks::~SpeakerLinks()
{
    // A QThread must not be destroyed while it runs, so its end is waited for.
    m_thread.quit();
    m_thread.wait();
    for (const Fed& zone : m_fed) {
        zone.player->feedInto(QString(), m_leadMs);
    }
}

void SpeakerLinks::onLinked(const std::vector<ZoneLink>& links)
{
    for (const ZoneLink& link : links) {
        const auto fed = std::find_if(m_fed.begin(), m_fed.end(),
                                      [&link](const Fed& f) { return f.zone == link.zone; });
        if (fed == m_fed.end()) {
            continue;
        }
        fed->player->feedInto(link.fifo, m_leadMs);
        m_router.setZoneFault(link.zone, link.fault);
        const auto was = std::find_if(m_links.begin(), m_links.end(),
                                      [&link](const ZoneLink& l) { return l.zone == link.zone; });
        // On the first report a zone is compared with an empty link: a fault is told, a working
        // zone is not.
        tellChanges(was == m_links.end() ? ZoneLink{link.zone, {}, {}, {}} : *was, link);
    }
    // Compared before m_links is replaced and told after, so a listener to changed() reads the new
    // links.
    const bool same = links == m_links;
    m_links = links;
    if (!same) {
        emit changed();
    }
}

void SpeakerLinks::tellChanges(const ZoneLink& was, const ZoneLink& now)
{
    // From fault A to fault B tells B; from A to none tells that the zone is back.
    if (now.fault != was.fault) {
        if (!now.fault.isEmpty()) {
            qCWarning(logPlayer).noquote() << now.fault;
            emit notice(now.fault);
        } else if (!was.fault.isEmpty()) {
            const QString back = QStringLiteral("分区“%1”可以播放了").arg(now.zone);
            qCInfo(logPlayer).noquote() << back;
            emit notice(back);
        }
    }
    for (const Terminal& terminal : now.terminals) {
        // Boxes are matched by id, so a new name alone is no change.
        const auto before = std::find_if(was.terminals.begin(), was.terminals.end(),
                                         [&terminal](const Terminal& t) { return t.id == terminal.id; });
        if (before == was.terminals.end() || before->online == terminal.online) {
            continue; // first seen, or as it was
        }
        const QString name = terminalCaption(terminal);
        if (terminal.online) {
            const QString back = QStringLiteral("分区“%1”的终端“%2”已重新上线").arg(now.zone, name);
            qCInfo(logPlayer).noquote() << back;
            emit notice(back);
        } else {
            const QString gone = QStringLiteral("分区“%1”的终端“%2”离线（最后在线 %3）")
                                     .arg(now.zone, name,
                                          QDateTime::fromSecsSinceEpoch(terminal.lastSeen)
                                              .toString(QStringLiteral("HH:mm:ss")));
            qCWarning(logPlayer).noquote() << gone;
            emit notice(gone);
        }
    }
}

} // namespace quorlin
