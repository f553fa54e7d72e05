#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace quorlin {

class Clock;
class Engine;
class HistoryStore;

// Turns what the engine reports into ring-history events: bells rung (with how late), failed,
// skipped and missed, tasks played by hand, scheduling switched, timetables loaded.
class HistoryRecorder : public QObject
{
    Q_OBJECT

public:
    HistoryRecorder(Engine& engine, HistoryStore& store, const Clock& clock,
                    QObject* parent = nullptr);

    // The timetable the events name: the engine knows tasks, not file names.
    void setTimetable(const QString& name) { m_timetable = name; }
    // Files played by hand outside any task (the song desk).
    void recordPlayedByHand(const QStringList& items);
    // A setting changed: its key, or what changed, never a value.
    void recordSettingChanged(const QString& what);

private:
    void recordBellsMissedBeforeStart();

    Engine& m_engine;
    HistoryStore& m_store;
    const Clock& m_clock;
    QString m_timetable;
    QDate m_dayOffRecorded;
    QDateTime m_startedAt;
    bool m_startLoaded = false;
};

} // namespace quorlin
