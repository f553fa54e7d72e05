#include "history_recorder.h"

#include "core/media_path.h"
#include "history_store.h"
#include "schedule/clock.h"
#include "schedule/engine.h"

namespace quorlin {
namespace {

QDateTime secondOfToday(const QDateTime& now, int secondOfDay)
{
    return QDateTime(now.date(), QTime(0, 0).addSecs(secondOfDay));
}

} // namespace

HistoryRecorder::HistoryRecorder(Engine& engine, HistoryStore& store, const Clock& clock,
                                 QObject* parent)
    : QObject(parent), m_engine(engine), m_store(store), m_clock(clock)
{
    const auto name = [this](int task) {
        return task >= 1 && task <= m_engine.table().size() ? taskCaption(m_engine.table().task(task))
                                                             : QString();
    };
    const auto record = [this](HistoryKind kind, const QDateTime& at, int task,
                               const QString& taskName, const QString& item, int lateness,
                               const QString& reason) {
        m_store.record({at, kind, task, taskName, item, m_engine.tableName(), lateness, reason});
    };
    connect(&engine, &Engine::taskFired, this,
            [=](int task, int second, const QDateTime& started) {
                const QDateTime due = secondOfToday(started, second);
                record(HistoryKind::Rang, due, task, name(task), QString(),
                       int(due.msecsTo(started)), QString());
            });
    connect(&engine, &Engine::taskSkipped, this, [=, this](int task, int second, const QString& why) {
        record(HistoryKind::Skipped, secondOfToday(m_clock.now(), second), task, name(task),
               QString(), -1, why);
    });
    connect(&engine, &Engine::bellsMissed, this, [=, this](const QList<MissedBell>& bells) {
        for (const MissedBell& bell : bells) {
            record(HistoryKind::Missed, secondOfToday(m_clock.now(), bell.secondOfDay), bell.task,
                   bell.caption, QString(), -1,
                   QStringLiteral("时钟跳变、电脑休眠或程序停顿"));
        }
    });
    connect(&engine, &Engine::playFailed, this,
            [=, this](const QString& item, const QString& reason) {
                record(HistoryKind::Failed, m_clock.now(), 0, QString(), item, -1, reason);
            });
    connect(&engine, &Engine::playedNow, this, [=, this](int task) {
        record(HistoryKind::PlayedNow, m_clock.now(), task, name(task), QString(), -1, QString());
    });
    connect(&engine, &Engine::runningChanged, this, [=, this](bool running) {
        record(running ? HistoryKind::SchedulingStarted : HistoryKind::SchedulingStopped,
               m_clock.now(), 0, QString(), QString(), -1, QString());
    });
    // The panel shows the day off again after each refresh; the history tells it once a day.
    connect(&engine, &Engine::dayOffShown, this, [=, this](const QString& holiday) {
        const QDateTime now = m_clock.now();
        if (!holiday.isEmpty() && m_dayOffRecorded != now.date()) {
            m_dayOffRecorded = now.date();
            record(HistoryKind::DayOff, now, 0, QString(), QString(), -1, holiday);
        }
    });
    connect(&engine, &Engine::tableChanged, this, [=, this] {
        record(HistoryKind::TimetableLoaded, m_clock.now(), 0, QString(), QString(), -1,
               QStringLiteral("%1 个任务").arg(m_engine.table().size()));
    });
}

} // namespace quorlin
