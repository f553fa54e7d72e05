#include "web_status.h"

#include "core/clock_text.h"
#include "schedule/clock.h"
#include "schedule/engine.h"
#include "web_host.h"

namespace quorlin {
namespace {

// School day, a day off by the calendar or by the timetable's weekdays, a make-up day, a day
// on another timetable, or temporary play, which makes a day off ring by another weekday's bells.
QJsonObject dayKind(const SchedulerState& state, const TaskTable& table,
                    const DayCalendar& calendar, const QDate& today)
{
    const int tempIndex = state.tempPlayWeekday;
    if (state.tempPlay) {
        const bool known = tempIndex >= 0 && tempIndex < 7;
        return {{"kind", "temporaryPlay"},
                {"text", known ? QStringLiteral("临时播放（按星期%1作息）")
                                     .arg(weekdayName(tempIndex))
                               : QStringLiteral("临时播放")}};
    }
    if (const auto rule = calendar.dayRule(today)) {
        const QString name = rule->name.isEmpty() ? QString() : u' ' + rule->name;
        switch (rule->kind) {
        case DayKind::Off:
            return {{"kind", "holiday"}, {"text", QStringLiteral("放假") + name}};
        case DayKind::MakeUp:
            return {{"kind", "makeUpDay"},
                    {"text", QStringLiteral("上课（按星期%1作息）")
                                     .arg(weekdayName(rule->weekday % 7)) +
                                 name}};
        case DayKind::Timetable:
            return {{"kind", "timetableDay"},
                    {"text", QStringLiteral("使用作息表“%1”").arg(rule->timetable) + name}};
        }
    }
    if (table.isDayOff(weekdayNumber(today))) {
        return {{"kind", "dayOff"}, {"text", QStringLiteral("休息日")}};
    }
    return {{"kind", "schoolDay"}, {"text", QStringLiteral("上课日")}};
}

} // namespace

WebStatus::WebStatus(Engine& engine, const WebHost& host, const Clock& clock)
    : m_engine(engine), m_host(host), m_clock(clock)
{
    m_engine.attachPanel(*this);
}

WebStatus::~WebStatus()
{
    m_engine.detachPanel(*this);
}

void WebStatus::setWeather(const QString& place, const QString& text)
{
    m_weather = place + u' ' + text;
}

void WebStatus::ShowPlayState(const QString& text)
{
    if (!text.isEmpty()) {
        m_playLine = text;
    }
}

QJsonObject WebStatus::json() const
{
    const SchedulerState& state = m_engine.state();
    const TaskTable& table = m_engine.table();
    const QDateTime now = m_clock.now();
    const int secs = secondsOfDay(now.time());

    QJsonValue playing;
    if (const int task = m_engine.ringingTask(); task >= 1 && task <= table.size()) {
        playing = QJsonObject{{"task", task}, {"name", table.task(task).name}};
    }
    QJsonValue next;
    QJsonValue countdown;
    if (state.running && state.nextTaskTime > 0) {
        next = QJsonObject{{"time", FormatClock(state.nextTaskTime)},
                           {"name", state.nextTaskContent}};
        countdown = std::max(state.nextTaskTime - secs, 0);
    }
    const QStringList names = m_host.timetableNames();
    return {{"now", now.toString(Qt::ISODate)},
            {"running", state.running},
            {"playing", playing},
            {"playLine", m_playLine},
            {"next", next},
            {"countdown", countdown},
            {"timetable", names.value(m_host.activeTimetable())},
            {"day", dayKind(state, table, m_engine.calendar(), now.date())},
            {"temporary", state.tempPlay},
            {"temporaryWeekday", state.tempPlayWeekday >= 0 ? state.tempPlayWeekday + 1 : 0},
            {"weather", m_weather}};
}

} // namespace quorlin
