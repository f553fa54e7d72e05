#include "history_recorder.h"

#include "core/media_path.h"
#include "core/task_identity.h"
#include "history_store.h"
#include "schedule/clock.h"
#include "schedule/engine.h"
#include "schedule/panel_texts.h"

#include <QFileInfo>

#include <algorithm>
#include <set>
#include <utility>

namespace quorlin {
namespace {

// Second 3661 becomes 01:01:01 on the date of `now`. QTime wraps at midnight, so secondOfDay has
// to stay below 86400 to mean that date.
QDateTime secondOfToday(const QDateTime& now, int secondOfDay)
{
    return QDateTime(now.date(), QTime(0, 0).addSecs(secondOfDay));
}

} // namespace

HistoryRecorder::HistoryRecorder(Engine& engine, HistoryStore& store, const Clock& clock,
                                 QObject* parent)
    : QObject(parent), m_engine(engine), m_store(store), m_clock(clock), m_startedAt(clock.now())
{
    const auto name = [this](int task) {
        return task >= 1 && task <= m_engine.table().size() ? taskCaption(m_engine.table().task(task))
                                                             : QString();
    };
    const auto record = [this](HistoryKind kind, const QDateTime& at, int task,
                               const QString& taskName, const QString& item, int lateness,
                               const QString& reason, const QString& zone = QString()) {
        m_store.record({at, kind, task, taskName, item, m_engine.tableName(), lateness, reason,
                        identity(task), zone});
    };
    connect(&engine, &Engine::bellRang, this,
            [=](int task, const QDateTime& due, int lateness, bool rainList,
                const QString& lostOutput, const QString& zone) {
                QStringList how;
                if (rainList) {
                    how.append(QStringLiteral("雨天列表"));
                }
                if (!lostOutput.isEmpty()) {
                    how.append(outputLostText(lostOutput));
                }
                record(HistoryKind::Rang, due, task, name(task), QString(), lateness,
                       how.join(QStringLiteral("；")), zone);
            });
    connect(&engine, &Engine::ringEnded, this, [=, this](int task, const QString& stoppedBy) {
        record(stoppedBy.isEmpty() ? HistoryKind::Finished : HistoryKind::Stopped,
               m_clock.now(), task, name(task), QString(), -1, stoppedBy);
    });
    connect(&engine, &Engine::emergencyStarted, this, [=, this](const QString& by) {
        record(HistoryKind::EmergencyStarted, m_clock.now(), 0, QString(), QString(), -1, by);
    });
    connect(&engine, &Engine::emergencyStopped, this, [=, this](const QString& by) {
        record(HistoryKind::EmergencyStopped, m_clock.now(), 0, QString(), QString(), -1, by);
    });
    connect(&engine, &Engine::taskSkipped, this,
            [=, this](int task, int second, const SkipReason& why) {
                record(HistoryKind::Skipped, secondOfToday(m_clock.now(), second), task,
                       name(task), QString(), -1, why.text());
    });
    connect(&engine, &Engine::bellsMissed, this, [=, this](const QList<MissedBell>& bells) {
        for (const MissedBell& bell : bells) {
            record(HistoryKind::Missed, QDateTime(bell.date, QTime(0, 0).addSecs(bell.secondOfDay)),
                   bell.task,
                   bell.caption, QString(), -1,
                   QStringLiteral("时钟跳变、电脑休眠或程序停顿"));
        }
    });
    connect(&engine, &Engine::playFailed, this,
            [=, this](int task, const QString& item, const QString& reason, const QString& zone) {
                record(HistoryKind::Failed, m_clock.now(), task, name(task), item, -1, reason,
                       zone);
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
        if (!std::exchange(m_startLoaded, true) && !m_engine.table().empty()) {
            recordBellsMissedBeforeStart();
        }
    });
}

// Bells of today that fell between the last sign of an earlier run (its last event, or the last
// time it marked itself alive) and this start. A first run ever, or a run that ended with
// scheduling switched off, missed nothing.
void HistoryRecorder::recordBellsMissedBeforeStart()
{
    // Asks only for events before the start, because this run has just recorded its own table
    // load, which must not pass for the earlier run's last sign.
    const auto last = readLastHistoryEvent(m_store.programDir(), m_startedAt);
    if (!last || last->kind == HistoryKind::SchedulingStopped) {
        return;
    }
    // The window opens at the latest of three moments, midnight among them, so it stays within
    // today. With a last event at 07:10, an alive mark at 07:30 and a start at 08:05, a bell at
    // 07:20 is left out and one at 07:45 counts.
    const QDate today = m_startedAt.date();
    // A run whose history could not be written was still running until it was last alive: only
    // bells after that fell while no program ran.
    const QDateTime from = std::max({last->at, QDateTime(today, QTime(0, 0)),
                                     m_store.previousRunAlive().isValid()
                                         ? m_store.previousRunAlive()
                                         : last->at});
    const TaskTable& table = m_engine.table();
    // Worked out once for the whole table. The list counts from 0, so task k has its identity at k
    // - 1.
    const QStringList ids = taskIdentities(table);
    QList<MissedBell> missed;
    // A set visits a second once even when several tasks list it, and in ascending order, so the
    // missed bells come out in time order.
    std::set<int> seconds;
    for (int k = 1; k <= table.size(); ++k) {
        seconds.insert(table.task(k).times.begin(), table.task(k).times.end());
    }
    for (const int second : seconds) {
        // Whole seconds decide: for a start at 08:00:00.400 a bell of 08:00:00 is 0 seconds back
        // and left to the tick, while one of 07:59:59 is 1 second back and can count as missed.
        const QDateTime due = secondOfToday(m_startedAt, second);
        // A bell of the very second of the start still rings at the first tick.
        if (due <= from || due.secsTo(m_startedAt) <= 0) {
            continue;
        }
        // The day's rule as the scheduler applies it: calendar, weekdays, one bell a second in
        // each zone.
        for (const int k : m_engine.ringingTasks(today, second)) {
            m_store.record({due, HistoryKind::Missed, k, taskCaption(table.task(k)), QString(),
                            m_engine.tableName(), -1, QStringLiteral("程序未运行"),
                            ids.value(k - 1), table.task(k).zones.join(u'、')});
            missed.append({today, second, k, taskCaption(table.task(k))});
        }
    }
    if (!missed.isEmpty()) {
        emit missedWhileNotRunning(missed);
    }
}

// The range check lets events without a task pass 0 and get an empty identity.
QString HistoryRecorder::identity(int task) const
{
    const TaskTable& table = m_engine.table();
    return task >= 1 && task <= table.size() ? taskIdentity(table, task) : QString();
}

// However many files are played, they make one event with task 0. Only file names are kept:
// "music/a.mp3" and "music/b.mp3" are stored as "a.mp3、b.mp3".
void HistoryRecorder::recordPlayedByHand(const QStringList& items)
{
    QStringList names;
    for (const QString& item : items) {
        names.append(QFileInfo(item).fileName());
    }
    m_store.record({m_clock.now(), HistoryKind::PlayedNow, 0, QStringLiteral("点歌台"),
                    names.join(QStringLiteral("、")), m_engine.tableName(), -1, QString(),
                    QString(), QString()});
}

void HistoryRecorder::recordSettingChanged(const QString& what)
{
    recordEvent(HistoryKind::SettingsChanged, what);
}

void HistoryRecorder::recordEvent(HistoryKind kind, const QString& reason)
{
    m_store.record({m_clock.now(), kind, 0, QString(), QString(), m_engine.tableName(), -1,
                    reason, QString(), QString()});
}

} // namespace quorlin
