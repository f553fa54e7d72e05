#pragma once

#include <QObject>
#include <QString>

namespace quorlin {

// What the engine is doing, as state rather than as drawing: whether it schedules, the clock it
// last read, the next bell and the time left until it, the message line (what plays, a day off,
// the day done, a weather skip) and the task whose sound is followed. The window's panel, the
// console and the office page are views of it. Every setter tells its change only when the
// value really changes. UI thread only.
class StatusModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(int clock READ clock NOTIFY clockChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(int nextBellTime READ nextBellTime NOTIFY nextBellChanged)
    Q_PROPERTY(QString nextBellContent READ nextBellContent NOTIFY nextBellChanged)
    Q_PROPERTY(QString lineText READ lineText NOTIFY lineChanged)
    Q_PROPERTY(int ringingTask READ ringingTask NOTIFY ringingTaskChanged)

public:
    // What the message line says.
    enum class Line {
        None,
        Playing,     // detail: the media name
        Paused,
        PlayEnded,   // and another bell is to come today
        DayDone,     // no bell is left today
        DayOff,      // detail: the calendar's name of the day off, "" on a weekday off
        WeatherSkip, // a weather-rule task with no rain list did not play
    };
    Q_ENUM(Line)

    bool running() const { return m_running; }
    int clock() const { return m_clock; } // second of the day
    int countdown() const { return m_countdown; } // seconds; -1 when nothing counts down
    int nextBellTime() const { return m_nextTime; } // second of the day; 0 when none
    const QString& nextBellContent() const { return m_nextContent; }
    Line line() const { return m_line; }
    const QString& lineDetail() const { return m_lineDetail; }
    // The line as the panel and the console say it; "" for None.
    QString lineText() const;
    int ringingTask() const { return m_ringingTask; } // from 1; 0 when none
    // The emergency broadcast is on; while it is, the message line says so, and why it cannot be
    // heard when it cannot.
    bool emergency() const { return m_emergency; }
    const QString& emergencyProblem() const { return m_emergencyProblem; }

    void setRunning(bool running);
    void setClock(int secondOfDay);
    void setCountdown(int seconds);
    void setNextBell(int secondOfDay, const QString& content);
    void setLine(Line line, const QString& detail = {});
    void setRingingTask(int task);
    void setEmergency(bool on, const QString& problem);
    // Neither a next bell nor a countdown nor a message (a sound playing on is still told): a new
    // table is being looked at, or a new day begins.
    void clearDay();
    // The whole day's rows say one thing: the day is done, or it is a day off.
    void showDayDone();
    void showDayOff(const QString& holiday);

signals:
    void runningChanged(bool running);
    void clockChanged(int secondOfDay);
    void countdownChanged(int seconds);
    void nextBellChanged(int secondOfDay, const QString& content);
    void lineChanged(StatusModel::Line line, const QString& detail);
    void ringingTaskChanged(int task);
    void emergencyChanged(bool on, const QString& problem);

private:
    bool soundsNow() const;

    bool m_running = false;
    int m_clock = -1;
    int m_countdown = -1;
    int m_nextTime = 0;
    QString m_nextContent;
    Line m_line = Line::None;
    QString m_lineDetail;
    int m_ringingTask = 0;
    bool m_emergency = false;
    QString m_emergencyProblem;
};

} // namespace quorlin
