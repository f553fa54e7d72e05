#pragma once

#include "web_commands.h"
#include "web_snapshot.h"
#include "web_status.h"

#include <QObject>
#include <QThread>

namespace quorlin {

class Clock;
class Engine;
class HistoryStore;
class WebHost;
class WebServer;

// The office web page as the program holds it: its server on a thread of its own, the snapshot
// it reads and the commands it sends, both kept on the engine's thread.
class WebService : public QObject
{
    Q_OBJECT

public:
    static constexpr unsigned long kStopMs = 2000;

    // The history is read from the page's thread.
    WebService(Engine& engine, WebHost& host, const Clock& clock, const HistoryStore& history,
               const QString& programDir, QObject* parent = nullptr);
    // Closes every connection and ends the page's thread, within kStopMs whatever is queued.
    ~WebService() override;

    // Starts listening as the settings file says; `started` tells how it went.
    void start();
    void setWeather(const QString& place, const QString& text) { m_status.setWeather(place, text); }
    void setCalendarNotice(const QString& text) { m_status.setCalendarNotice(text); }

signals:
    // A line for the status panel: where the page is, or why it does not run; empty when the
    // page is switched off.
    void started(const QString& line);

private:
    WebSnapshot m_snapshot;
    WebStatus m_status;
    WebCommands m_commands;
    QThread m_thread;
    WebServer* m_server; // lives on m_thread
};

} // namespace quorlin
