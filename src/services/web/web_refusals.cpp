/*
 * Counts refusals by address and reason and turns them into a few log lines at each tick of the
 * timer. note only adds to the counts; flush totals them by address, logs the busiest addresses,
 * sums up the others and clears everything for the next period.
 */
#include "web_refusals.h"

#include "core/log.h"

namespace quorlin {

WebRefusals::WebRefusals(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &WebRefusals::flush);
    m_timer.start(kPeriodMs);
}

void WebRefusals::note(const QHostAddress& peer, const QString& what)
{
    const QString address = peer.toString();
    // An address already held goes on counting when the map is full. Only a new one falls into the
    // shared count, losing its reason, so the number of addresses held stays bounded.
    if (!m_byAddress.contains(address) && m_byAddress.size() >= kAddressesKept) {
        ++m_others;
        return;
    }
    ++m_byAddress[address][what];
}

void WebRefusals::flush()
{
    // The busiest addresses first.
    QList<std::pair<int, QString>> lines;
    int rest = m_others;
    for (auto address = m_byAddress.cbegin(); address != m_byAddress.cend(); ++address) {
        int total = 0;
        QStringList parts;
        for (auto what = address->cbegin(); what != address->cend(); ++what) {
            total += what.value();
            parts.append(QStringLiteral("%1 × %2").arg(what.key()).arg(what.value()));
        }
        // A QHash has no fixed order; sorting makes the reasons read in the same order every time.
        parts.sort();
        lines.append({total, address.key() + QStringLiteral(": ") + parts.join(QStringLiteral(", "))});
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // With 12 addresses the first ten get a line each, and the totals of the last two are added to
    // rest.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i < kAddressesTold) {
            qCWarning(logServices, "Web page refused in the last minute from %s",
                      qUtf8Printable(lines[i].second));
        } else {
            rest += lines[i].first;
        }
    }
    if (rest > 0) {
        qCWarning(logServices, "Web page refused in the last minute %d more from other addresses",
                  rest);
    }
    m_byAddress.clear();
    m_others = 0;
}

} // namespace quorlin
