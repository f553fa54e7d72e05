/*
 * Hands out day plans from a cache and has the lacking ones made on a pool thread. The first
 * request for a date starts the work and returns nullopt, as do later ones until the finished
 * signal has stored the result. That signal is handled on this object's thread, so the cache needs
 * no lock.
 */
#include "web_plans.h"

#include <QFutureWatcher>
#include <QtConcurrent>

namespace quorlin {
namespace {

constexpr qsizetype kKeptPlans = 14; // a fortnight of dates asked for is plenty for one page

} // namespace

void WebPlans::forget()
{
    // A run already under way is not stopped; its result carries the older number and is dropped
    // on arrival.
    ++m_generation;
    m_ready.clear();
    m_pending.clear();
}

std::optional<std::vector<PlannedFiring>> WebPlans::plan(const QDate& date)
{
    if (const auto found = m_ready.constFind(date); found != m_ready.constEnd()) {
        return *found;
    }
    if (m_pending.contains(date)) {
        return std::nullopt;
    }
    m_pending.append(date);
    auto* watcher = new QFutureWatcher<std::vector<PlannedFiring>>(this);
    const int generation = m_generation;
    // Connected before setFuture, so the end of a quick run cannot be missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, date, generation] {
        watcher->deleteLater();
        if (generation != m_generation) {
            return;
        }
        m_pending.removeOne(date);
        // At 14 plans the whole cache is emptied, not just its oldest entry; a date dropped here
        // is made again when next asked for.
        if (m_ready.size() >= kKeptPlans) {
            m_ready.clear();
        }
        m_ready.insert(date, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&planDayOf, m_programDir, date, false));
    return std::nullopt;
}

} // namespace quorlin
