#pragma once

#include <QDate>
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

private:
    Engine& m_engine;
    HistoryStore& m_store;
    const Clock& m_clock;
    QDate m_dayOffRecorded;
};

} // namespace quorlin
