#pragma once

#include "web_reply.h"

#include <QObject>

#include <optional>

namespace quorlin {

class DayCalendar;
class Engine;
class WebHost;
class WebStatus;

// The page's actions, carried out on the engine's thread by the paths the window's own controls
// take (the engine's commands, the host's for timetables and temporary play), so the ring history
// records them the same way. Each answers with the status already published anew.
class WebCommands : public QObject
{
    Q_OBJECT

public:
    WebCommands(Engine& engine, WebHost& host, WebStatus& status);

    ApiReply play(int task);
    // Task `task` when it still has this identity.
    ApiReply play(int task, const QString& taskId);
    ApiReply stop();
    ApiReply setRunning(bool on);
    ApiReply activateTimetable(int index);
    // weekday: 1 = Sunday … 7, when the request names one.
    ApiReply setTemporary(bool on, std::optional<int> weekday);
    ApiReply setCalendar(const DayCalendar& calendar);

private:
    ApiReply done(ApiReply reply);

    Engine& m_engine;
    WebHost& m_host;
    WebStatus& m_status;
};

} // namespace quorlin
