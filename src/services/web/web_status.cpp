/*
 * Turns the engine's and the host's state into the JSON the page shows and stores it in the
 * snapshot. The status is rebuilt whole on each signal from the engine's status model and whenever
 * the weather or the calendar notice is set. The task grid and timetables are published once at
 * construction and afterwards only when publishTable is called, since no signal is connected to it
 * here. Both publish methods read the engine without a lock, so they belong on its thread.
 */
#include "web_status.h"

#include "core/clock_text.h"
#include "core/task_grid_text.h"
#include "core/task_identity.h"
#include "schedule/clock.h"
#include "schedule/engine.h"
#include "web_host.h"
#include "web_snapshot.h"
#include "web_zones.h"

#include <QJsonArray>

namespace quorlin {
namespace {

// School day, a day off by the calendar or by the timetable's weekdays, a make-up day, a day
// on another timetable, or temporary play, which makes a day off ring by another weekday's bells.
QJsonObject dayKind(const SchedulerState& state, const TaskTable& table,
                    const DayCalendar& calendar, const QDate& today)
{
    const int tempIndex = state.tempPlayWeekday;
    // The order decides which reason wins: temporary play over a calendar rule, and a calendar
    // rule over the timetable's weekdays. A make-up day on a Saturday is therefore reported as
    // such even if the table has Saturdays off.
    if (state.tempPlay) {
        const bool known = tempIndex >= 0 && tempIndex < 7;
        return {{"kind", "temporaryPlay"},
                {"text", known ? QStringLiteral("临时播放（按星期%1作息）")
                                     .arg(weekdayName(tempIndex))
                               : QStringLiteral("临时播放")}};
    }
    if (const auto rule = calendar.dayRule(today)) {
        const char* kind = rule->kind == DayKind::Off      ? "holiday"
                           : rule->kind == DayKind::MakeUp ? "makeUpDay"
                                                           : "timetableDay";
        return {{"kind", kind}, {"text", dayRuleText(*rule)}};
    }
    if (table.isDayOff(weekdayNumber(today))) {
        return {{"kind", "dayOff"}, {"text", QStringLiteral("休息日")}};
    }
    return {{"kind", "schoolDay"}, {"text", QStringLiteral("上课日")}};
}

// What the player last did: playing, paused, ended, or the day done when it ended.
QString playLine(const StatusModel& status)
{
    using Line = StatusModel::Line;
    const Line line = status.line();
    const bool ofPlayer =
        line == Line::Playing || line == Line::Paused || line == Line::PlayEnded ||
        line == Line::DayDone;
    // Other lines of the status model give an empty string, so their text does not appear as the
    // player's.
    return ofPlayer ? status.lineText() : QString();
}

} // namespace

QString dayRuleText(const DayRule& rule)
{
    const QString name = rule.name.isEmpty() ? QString() : u' ' + rule.name;
    switch (rule.kind) {
    case DayKind::Off:
        return QStringLiteral("放假") + name;
    case DayKind::MakeUp:
        // weekdayName counts from 0 for Sunday, so a rule's weekday 7 becomes 0, while 1 to 6 stay
        // as they are.
        return QStringLiteral("上课（按星期%1作息）").arg(weekdayName(rule.weekday % 7)) + name;
    case DayKind::Timetable:
        break;
    }
    return QStringLiteral("使用作息表“%1”").arg(rule.timetable) + name;
}

WebStatus::WebStatus(Engine& engine, const WebHost& host, const Clock& clock,
                     WebSnapshot& snapshot)
    : m_engine(engine), m_host(host), m_clock(clock), m_snapshot(snapshot)
{
    // Once a second with the clock, and at once when what plays or the emergency changes.
    const StatusModel& status = m_engine.status();
    connect(&status, &StatusModel::clockChanged, this, &WebStatus::publishStatus);
    connect(&status, &StatusModel::lineChanged, this, &WebStatus::publishStatus);
    connect(&status, &StatusModel::emergencyChanged, this, &WebStatus::publishStatus);
    // Both run before the constructor returns, so the snapshot is filled without waiting for the
    // first tick.
    publishTable();
    publishStatus();
}

void WebStatus::setWeather(const QString& place, const QString& text)
{
    m_weather = place + u' ' + text;
    // Published at once, because the text is kept here and reaches the page only as part of a
    // whole status.
    publishStatus();
}

void WebStatus::setCalendarNotice(const QString& text)
{
    m_calendarNotice = text;
    publishStatus();
}

void WebStatus::publishStatus()
{
    const SchedulerState& state = m_engine.state();
    const TaskTable& table = m_engine.table();
    QJsonValue playing;
    const StatusModel& status = m_engine.status();
    // Task numbers start at 1. A number outside the current table leaves `playing` null instead of
    // reading past the records.
    if (const int task = status.ringingTask(); task >= 1 && task <= table.size()) {
        playing = QJsonObject{{"task", task}, {"name", table.task(task).name}};
    }
    QJsonValue next;
    int nextTaskTime = 0;
    // While the scheduler is stopped, a leftover next bell is ignored: `next` stays null and the
    // time stays 0, which makes the snapshot's countdown null too.
    if (state.running && state.nextTaskTime > 0) {
        next = QJsonObject{{"time", FormatClock(state.nextTaskTime)},
                           {"name", state.nextTaskContent}};
        nextTaskTime = state.nextTaskTime;
    }
    // The weekday goes out twice, both times shifted from 0-based to 1-based, under different
    // conditions. The status reports the selected weekday even when temporary play is off, while
    // Today carries it only when it is on. With index 2 and temporary play off, the page gets 3
    // and Today gets 0.
    m_snapshot.setStatus(
        {{"running", state.running},
         {"playing", playing},
         {"playLine", playLine(status)},
         {"next", next},
         {"day", dayKind(state, table, m_engine.calendar(), m_clock.now().date())},
         {"temporary", state.tempPlay},
         {"temporaryWeekday", state.tempPlayWeekday >= 0 ? state.tempPlayWeekday + 1 : 0},
         {"weather", m_weather},
         {"calendarNotice", m_calendarNotice},
         {"zones", zonesStatus(m_host.zones(), m_host.speakerLinks())},
         {"emergency",
          QJsonObject{{"on", status.emergency()}, {"problem", status.emergencyProblem()}}}},
        nextTaskTime,
        {!m_engine.weatherPermitsPlay(),
         state.tempPlay && state.tempPlayWeekday >= 0 && state.tempPlayWeekday < 7
             ? state.tempPlayWeekday + 1
             : 0});
}

void WebStatus::publishTable()
{
    // The grid without its hidden column, which only leads back to the file's record.
    const auto withoutHeader = [](QStringList cells) {
        // Headers and rows both pass through here, so they lose the same column and stay aligned.
        // The list is taken by value, which leaves the caller's own intact.
        cells.removeAt(kHeaderColumn);
        return QJsonArray::fromStringList(cells);
    };
    QJsonArray rows;
    QJsonArray ids; // each row's task identity, which a play request names
    const TaskTable& table = m_engine.table();
    const QStringList identities = taskIdentities(table);
    for (int k = 1; k <= table.size(); ++k) {
        // Row k shows record k - 1, and its identity is appended in the same pass, so `rows` and
        // `ids` match index by index. Anything that skips or reorders a row must do the same to
        // its identity, or a play request would name another task.
        rows.append(withoutHeader(taskGridRow(k, table.records[std::size_t(k - 1)])));
        ids.append(identities.value(k - 1));
    }
    m_snapshot.setTasks(
        {{"header", withoutHeader(taskGridHeaders())}, {"rows", rows}, {"ids", ids}},
        table.size());
    // Stored by a second call with its own lock, so a reader may briefly see the new grid beside
    // the old timetable names.
    m_snapshot.setTimetables(m_host.timetableNames(), m_host.activeTimetable());
}

} // namespace quorlin
