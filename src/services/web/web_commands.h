#pragma once

#include "core/zones.h"
#include "web_reply.h"

#include <QObject>

#include <functional>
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

    // Plays task `task` now, in the zones given or else in its own; each zone given must be one
    // of the school's.
    ApiReply play(int task, const std::optional<ZoneChoice>& zones);
    // Task `task` when it still has this identity.
    ApiReply play(int task, const QString& taskId, const std::optional<ZoneChoice>& zones);
    ApiReply stop();
    ApiReply setRunning(bool on);
    ApiReply activateTimetable(int index);
    // weekday: 1 = Sunday … 7, when the request names one.
    ApiReply setTemporary(bool on, std::optional<int> weekday);
    ApiReply setCalendar(const DayCalendar& calendar);
    ApiReply startEmergency(const QString& text);
    ApiReply stopEmergency();
    // Speaks `item` (the page's stream) into `zones`, each of them one of the school's; `ended`
    // is called on this thread once it ends.
    ApiReply startLive(const ZoneChoice& zones, const QString& item,
                       std::function<void(const QString& how)> ended);
    ApiReply stopLive();

private:
    ApiReply done(ApiReply reply);
    // Why these zones cannot be chosen: one is not the school's.
    std::optional<ApiReply> notTheSchools(const ZoneChoice& zones) const;
    // Plays a task that is there, in those zones when they are the school's.
    ApiReply playNow(int task, const std::optional<ZoneChoice>& zones);

    Engine& m_engine;
    WebHost& m_host;
    WebStatus& m_status;
};

} // namespace quorlin
