/*
 * Carries out what the page asks for: an action's arguments are checked where they can be wrong by
 * now, then it goes to the engine or the host. A refusal comes back from either as a non-empty
 * text, which becomes an error reply; a success leaves through done(), which publishes the status
 * before the reply returns. The code tells the kind of failure: 400 for a bad argument, 404 for a
 * task that is gone, 409 for a station that will not play, 500 for a change the host could not
 * make.
 */
#include "web_commands.h"

#include "core/task_identity.h"
#include "schedule/engine.h"
#include "web_host.h"
#include "web_status.h"
#include "web_zones.h"

namespace quorlin {
namespace {

// Who asked, as the ring history records it.
const QString kByPage = QStringLiteral("网页");

} // namespace

WebCommands::WebCommands(Engine& engine, WebHost& host, WebStatus& status)
    : m_engine(engine), m_host(host), m_status(status)
{
}

ApiReply WebCommands::done(ApiReply reply)
{
    m_status.publishStatus();
    return reply;
}

ApiReply WebCommands::play(int task, const std::optional<ZoneChoice>& zones)
{
    // The table may have changed since the page read it.
    if (task < 1 || task > m_engine.table().size()) {
        return apiError(400, QStringLiteral("task 应为 1 到 %1 的任务序号").arg(m_engine.table().size()));
    }
    return playNow(task, zones);
}

ApiReply WebCommands::play(int task, const QString& taskId, const std::optional<ZoneChoice>& zones)
{
    // The size is tested first, so taskIdentity is not asked about a row past the end. A row that
    // now holds another task is refused too, though its number is still valid.
    if (task > m_engine.table().size() || taskIdentity(m_engine.table(), task) != taskId) {
        return apiError(404, taskGoneText());
    }
    return playNow(task, zones);
}

// Checked here against the zones the bells play on, which the window may have changed since the
// page was shown.
std::optional<ApiReply> WebCommands::notTheSchools(const ZoneChoice& zones) const
{
    if (const QString unknown = unknownZone(zones, m_host.zones()); !unknown.isEmpty()) {
        return apiError(400, QStringLiteral("没有名为“%1”的分区").arg(unknown));
    }
    return std::nullopt;
}

ApiReply WebCommands::playNow(int task, const std::optional<ZoneChoice>& zones)
{
    // No choice is checked as an empty one, but the engine gets the optional itself: only there
    // does nullopt mean the task's own zones.
    if (auto refused = notTheSchools(zones.value_or(ZoneChoice()))) {
        return *refused;
    }
    if (const QString held = m_engine.playNow(task, SoundSource::Web, zones); !held.isEmpty()) {
        return apiError(409, held + QStringLiteral("，不能播放"));
    }
    return done(apiOk());
}

ApiReply WebCommands::stop()
{
    m_engine.stopPlaying();
    return done(apiOk());
}

ApiReply WebCommands::setRunning(bool on)
{
    if (on && m_engine.table().empty()) {
        return apiError(400, QStringLiteral("当前作息表没有任务，无法开始"));
    }
    m_engine.setRunning(on);
    return done(apiOk());
}

ApiReply WebCommands::activateTimetable(int index)
{
    const qsizetype count = m_host.timetableNames().size();
    // Counted from 0, unlike tasks: with three timetables 0 to 2 pass and 3 is refused.
    if (index < 0 || index >= count) {
        return apiError(400, QStringLiteral("index 应为 0 到 %1 的作息表序号").arg(count - 1));
    }
    if (const QString failed = m_host.activateTimetable(index); !failed.isEmpty()) {
        return apiError(500, failed);
    }
    m_status.publishTable();
    return done(apiOk());
}

ApiReply WebCommands::setTemporary(bool on, std::optional<int> weekday)
{
    // The weekday goes first, so a failure to store it leaves temporary play as it was. The
    // request counts from 1 and the host from 0: Saturday comes as 7 and is stored as 6.
    if (weekday) {
        if (const QString failed = m_host.setTemporaryWeekday(*weekday - 1); !failed.isEmpty()) {
            return apiError(500, failed);
        }
    }
    m_engine.setTemporaryPlay(on);
    return done(apiOk());
}

ApiReply WebCommands::setCalendar(const DayCalendar& calendar)
{
    m_engine.setCalendar(calendar);
    return done(apiOk());
}

ApiReply WebCommands::startEmergency(const QString& text)
{
    if (const QString refused = m_host.startEmergency(text, kByPage); !refused.isEmpty()) {
        return apiError(409, refused);
    }
    return done(apiOk());
}

ApiReply WebCommands::stopEmergency()
{
    m_host.stopEmergency(kByPage);
    return done(apiOk());
}

ApiReply WebCommands::startLive(const ZoneChoice& zones, const QString& item,
                                std::function<void(const QString& how)> ended)
{
    if (auto refused = notTheSchools(zones)) {
        return *refused;
    }
    if (const QString refused = m_host.startLive(zones, item, kByPage, std::move(ended));
        !refused.isEmpty()) {
        return apiError(409, refused);
    }
    return done(apiOk());
}

ApiReply WebCommands::stopLive()
{
    m_host.stopLive(kByPage);
    return done(apiOk());
}

} // namespace quorlin
