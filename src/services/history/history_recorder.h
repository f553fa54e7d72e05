#pragma once

#include <QDate>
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

private:
    Engine& m_engine;
    HistoryStore& m_store;
    const Clock& m_clock;
    QString m_timetable;
    QDate m_dayOffRecorded;
};

} // namespace quorlin
