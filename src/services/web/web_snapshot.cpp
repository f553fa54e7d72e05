/*
 * Hands the engine's state from one thread to another as values copied under a single mutex.
 * Setters replace a whole group of fields at once, and getters return copies, so a reader never
 * sees half of one update. The status is stored without anything that depends on the time of the
 * request, which is added when it is read.
 */
#include "web_snapshot.h"

#include "core/clock_text.h"

#include <QJsonArray>

namespace quorlin {

void WebSnapshot::setStatus(const QJsonObject& status, int nextTaskTime, Today today)
{
    const QMutexLocker lock(&m_mutex);
    m_status = status;
    m_nextTaskTime = nextTaskTime;
    m_today = today;
}

WebSnapshot::Today WebSnapshot::today() const
{
    const QMutexLocker lock(&m_mutex);
    return m_today;
}

void WebSnapshot::setTasks(const QJsonObject& tasks, int taskCount)
{
    const QMutexLocker lock(&m_mutex);
    m_tasks = tasks;
    m_taskCount = taskCount;
}

void WebSnapshot::setTimetables(const QStringList& names, int active)
{
    const QMutexLocker lock(&m_mutex);
    m_timetableNames = names;
    m_activeTimetable = active;
}

QJsonObject WebSnapshot::status(const QDateTime& now) const
{
    // Copied under the lock, made into the answer after it, so the engine never waits on it.
    QJsonObject status;
    int nextTaskTime = 0;
    QString timetable;
    {
        const QMutexLocker lock(&m_mutex);
        status = m_status;
        nextTaskTime = m_nextTaskTime;
        // An index outside the list gives an empty name here, so a reader may come before the
        // first setTimetables.
        timetable = m_timetableNames.value(m_activeTimetable);
    }
    status.insert("now", now.toString(Qt::ISODate));
    // With the next bell at 28800 (08:00) and now 07:59:30, the countdown is 30. A bell already
    // past gives 0 until the next publish, and no bell gives null.
    status.insert("countdown", nextTaskTime > 0
                                   ? QJsonValue(std::max(nextTaskTime - secondsOfDay(now.time()), 0))
                                   : QJsonValue());
    status.insert("timetable", timetable);
    return status;
}

QJsonObject WebSnapshot::tasks() const
{
    const QMutexLocker lock(&m_mutex);
    return m_tasks;
}

QJsonObject WebSnapshot::timetables() const
{
    QStringList names;
    int active = 0;
    {
        const QMutexLocker lock(&m_mutex);
        names = m_timetableNames;
        active = m_activeTimetable;
    }
    return {{"names", QJsonArray::fromStringList(names)}, {"active", active}};
}

// Locks separately from tasks(), so a table published between the two calls can make this count
// differ from the rows fetched before.
int WebSnapshot::taskCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_taskCount;
}

qsizetype WebSnapshot::timetableCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_timetableNames.size();
}

} // namespace quorlin
