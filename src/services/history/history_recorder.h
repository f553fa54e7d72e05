#pragma once

#include "history_event.h"
#include "schedule/edges.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace quorlin {

class Clock;
class Engine;
class HistoryStore;

// Turns what the engine reports into ring-history events: bells rung (with how late), failed,
// skipped and missed, tasks played by hand, scheduling switched, timetables loaded, and once a
// day a day off by the calendar.
class HistoryRecorder : public QObject
{
    Q_OBJECT

public:
    HistoryRecorder(Engine& engine, HistoryStore& store, const Clock& clock,
                    QObject* parent = nullptr);

    // Files played by hand outside any task (the song desk).
    void recordPlayedByHand(const QStringList& items);
    // A setting changed: its key, or what changed, never a value.
    void recordSettingChanged(const QString& what);
    // Something that is no task (a live announcement): what, and the words for it.
    void recordEvent(HistoryKind kind, const QString& reason);

signals:
    // Once, at start: today's bells that fell while no program ran, to be shown as well.
    void missedWhileNotRunning(const QList<MissedBell>& bells);

private:
    void recordBellsMissedBeforeStart();
    // The identity of task `task` of the engine's table; "" for none.
    QString identity(int task) const;

    Engine& m_engine;
    HistoryStore& m_store;
    const Clock& m_clock;
    QDate m_dayOffRecorded;
    QDateTime m_startedAt;
    bool m_startLoaded = false;
};

} // namespace quorlin
