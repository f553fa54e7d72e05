#pragma once

#include <QObject>
#include <QString>

namespace quorlin {

struct DayRule;
class Clock;
class Engine;
class WebHost;
class WebSnapshot;

// What a calendar day's rule says: "放假 运动会", "上课（按星期一作息）", "使用作息表“考试”".
QString dayRuleText(const DayRule& rule);

// Publishes what the page shows of the engine into the snapshot, on the engine's thread: the
// status at every tick of the clock and after every command, the task grid and the timetables
// when the table changes. It watches the engine's status model.
class WebStatus : public QObject
{
public:
    WebStatus(Engine& engine, const WebHost& host, const Clock& clock, WebSnapshot& snapshot);

    // What the caretaker should know about the calendar's data; "" when nothing.
    void setCalendarNotice(const QString& text);
    void setWeather(const QString& place, const QString& text);
    void publishStatus();
    void publishTable();

private:
    Engine& m_engine;
    const WebHost& m_host;
    const Clock& m_clock;
    WebSnapshot& m_snapshot;
    QString m_weather;
    QString m_calendarNotice;
};

} // namespace quorlin
