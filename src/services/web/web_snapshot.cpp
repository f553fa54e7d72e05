#include "web_snapshot.h"

#include "core/clock_text.h"

#include <QJsonArray>

namespace quorlin {

void WebSnapshot::setStatus(const QJsonObject& status, int nextTaskTime)
{
    const QMutexLocker lock(&m_mutex);
    m_status = status;
    m_nextTaskTime = nextTaskTime;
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
    const QMutexLocker lock(&m_mutex);
    QJsonObject status = m_status;
    status.insert("now", now.toString(Qt::ISODate));
    status.insert("countdown", m_nextTaskTime > 0
                                   ? QJsonValue(std::max(m_nextTaskTime - secondsOfDay(now.time()), 0))
                                   : QJsonValue());
    status.insert("timetable", m_timetableNames.value(m_activeTimetable));
    return status;
}

QJsonObject WebSnapshot::tasks() const
{
    const QMutexLocker lock(&m_mutex);
    return m_tasks;
}

QJsonObject WebSnapshot::timetables() const
{
    const QMutexLocker lock(&m_mutex);
    return {{"names", QJsonArray::fromStringList(m_timetableNames)}, {"active", m_activeTimetable}};
}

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
