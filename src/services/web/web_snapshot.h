#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMutex>
#include <QStringList>

namespace quorlin {

// What the page shows of the engine, published by the engine's thread as it changes and read by
// the page's thread, so a request never waits for the bells nor the bells for a request.
class WebSnapshot
{
public:
    // How today's bells ring beyond the files: the weather rule's list and temporary play's
    // weekday (1 = Sunday … 7; 0 when off).
    struct Today
    {
        bool badWeather = false;
        int tempWeekday = 0;
    };

    // The status without its clock: nextTaskTime is the next bell's second of day, 0 for none.
    void setStatus(const QJsonObject& status, int nextTaskTime, Today today);
    void setTasks(const QJsonObject& tasks, int taskCount);
    void setTimetables(const QStringList& names, int active);

    // The status at `now`, its countdown to the next bell included.
    QJsonObject status(const QDateTime& now) const;
    Today today() const;
    QJsonObject tasks() const;
    QJsonObject timetables() const;
    int taskCount() const;
    qsizetype timetableCount() const;

private:
    mutable QMutex m_mutex;
    QJsonObject m_status;
    int m_nextTaskTime = 0;
    Today m_today;
    QJsonObject m_tasks;
    int m_taskCount = 0;
    QStringList m_timetableNames;
    int m_activeTimetable = 0;
};

} // namespace quorlin
