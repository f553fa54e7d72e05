#include "web_api.h"

#include "core/calendar_files.h"
#include "core/clock_text.h"
#include "core/settings_model.h"
#include "core/task_grid_text.h"
#include "schedule/engine.h"
#include "services/history/history_store.h"
#include "web_host.h"
#include "web_plans.h"
#include "web_status.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace quorlin {
namespace {

ApiReply ok(QJsonObject body = {{"ok", true}})
{
    return {200, std::move(body)};
}

ApiReply error(int status, const QString& message)
{
    return {status, {{"error", message}}};
}

ApiReply badRequest(const QString& message)
{
    return error(400, message);
}

// The day a query names with date=YYYY-MM-DD; today without one.
std::optional<QDate> queryDate(const QUrlQuery& query)
{
    if (!query.hasQueryItem(QStringLiteral("date"))) {
        return QDate::currentDate();
    }
    const QDate date =
        QDate::fromString(query.queryItemValue(QStringLiteral("date")), Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// A whole number in a JSON field; nullopt when it is missing or anything else.
std::optional<int> intField(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    const double number = value.toDouble(0.5);
    if (!value.isDouble() || number != double(int(number))) {
        return std::nullopt;
    }
    return int(number);
}

const QString kNotADate = QStringLiteral("date 应为 YYYY-MM-DD 格式的日期");

} // namespace

WebApi::WebApi(Engine& engine, WebHost& host, WebStatus& status, WebPlans& plans,
               QString programDir)
    : m_engine(engine), m_host(host), m_status(status), m_plans(plans),
      m_programDir(std::move(programDir))
{
}

ApiReply WebApi::get(const QString& path, const QUrlQuery& query)
{
    if (path == u"status") {
        return ok(m_status.json());
    }
    if (path == u"plan") {
        return plan(query);
    }
    if (path == u"history") {
        return history(query);
    }
    if (path == u"timetables") {
        return timetables();
    }
    if (path == u"tasks") {
        return tasks();
    }
    return error(404, QStringLiteral("没有这个接口"));
}

ApiReply WebApi::post(const QString& path, const QByteArray& body)
{
    if (path == u"stop") {
        m_engine.stopPlaying(Engine::AfterStop::ClearMessage);
        return ok();
    }
    using Handler = ApiReply (WebApi::*)(const QJsonObject&);
    static const QHash<QString, Handler> handlers{{QStringLiteral("play"), &WebApi::play},
                                                  {QStringLiteral("running"), &WebApi::running},
                                                  {QStringLiteral("timetable"), &WebApi::timetable},
                                                  {QStringLiteral("temporary"), &WebApi::temporary},
                                                  {QStringLiteral("calendar"), &WebApi::calendar}};
    const Handler handler = handlers.value(path);
    if (!handler) {
        return error(404, QStringLiteral("没有这个接口"));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return badRequest(QStringLiteral("请求内容应为 JSON 对象"));
    }
    return (this->*handler)(document.object());
}

ApiReply WebApi::plan(const QUrlQuery& query)
{
    const auto date = queryDate(query);
    if (!date) {
        return badRequest(kNotADate);
    }
    const auto firings = m_plans.plan(*date);
    if (!firings) {
        return {202, {{"pending", true}}}; // being made: ask again shortly
    }
    // A firing is marked rung when the history has its bell at its second.
    QSet<QPair<int, int>> rung;
    for (const HistoryEvent& e : readHistoryDay(m_programDir, *date)) {
        if (e.kind == HistoryKind::Rang) {
            rung.insert({e.task, secondsOfDay(e.at.time())});
        }
    }
    QJsonArray list;
    for (const PlannedFiring& f : *firings) {
        list.append(QJsonObject{{"time", FormatClock(f.secondsOfDay)},
                                {"task", f.task},
                                {"list", listName(f.list)},
                                {"name", f.name},
                                {"rung", rung.contains({f.task, f.secondsOfDay})}});
    }
    return ok({{"date", date->toString(Qt::ISODate)}, {"firings", list}});
}

ApiReply WebApi::history(const QUrlQuery& query)
{
    const auto date = queryDate(query);
    if (!date) {
        return badRequest(kNotADate);
    }
    QString readError;
    const std::vector<HistoryEvent> events = readHistoryDay(m_programDir, *date, &readError);
    if (!readError.isEmpty()) {
        return error(500, QStringLiteral("播放记录无法读取：") + readError);
    }
    QJsonArray list;
    for (const HistoryEvent& e : events) {
        list.append(QJsonObject{{"time", e.at.toString(QStringLiteral("HH:mm:ss.zzz"))},
                                {"kind", kindName(e.kind)},
                                {"task", e.task},
                                {"name", e.taskName},
                                {"latenessMs", e.latenessMs >= 0 ? QJsonValue(e.latenessMs)
                                                                 : QJsonValue()},
                                {"reason", itemAndReason(e)}});
    }
    const QString dayWord =
        *date == QDate::currentDate() ? QStringLiteral("今天") : date->toString(Qt::ISODate);
    return ok({{"date", date->toString(Qt::ISODate)},
               {"events", list},
               {"summary", daySummary(dayWord, events)}});
}

ApiReply WebApi::timetables() const
{
    return ok({{"names", QJsonArray::fromStringList(m_host.timetableNames())},
               {"active", m_host.activeTimetable()}});
}

ApiReply WebApi::tasks() const
{
    // The grid without its hidden column, which only leads back to the file's record.
    const auto withoutHeader = [](QStringList cells) {
        cells.removeAt(kHeaderColumn);
        return QJsonArray::fromStringList(cells);
    };
    QJsonArray rows;
    int k = 0;
    for (const TimetableRecord& record : m_engine.table().records) {
        rows.append(withoutHeader(taskGridRow(++k, record)));
    }
    return ok({{"header", withoutHeader(taskGridHeaders())}, {"rows", rows}});
}

ApiReply WebApi::play(const QJsonObject& request)
{
    const auto task = intField(request, QStringLiteral("task"));
    if (!task || *task < 1 || *task > m_engine.table().size()) {
        return badRequest(QStringLiteral("task 应为 1 到 %1 的任务序号").arg(m_engine.table().size()));
    }
    m_engine.playNow(*task);
    return ok();
}

ApiReply WebApi::running(const QJsonObject& request)
{
    const QJsonValue on = request.value(QStringLiteral("on"));
    if (!on.isBool()) {
        return badRequest(QStringLiteral("on 应为 true 或 false"));
    }
    if (on.toBool() && m_engine.table().empty()) {
        return badRequest(QStringLiteral("当前作息表没有任务，无法开始"));
    }
    m_engine.setRunning(on.toBool());
    return ok();
}

ApiReply WebApi::timetable(const QJsonObject& request)
{
    const auto index = intField(request, QStringLiteral("index"));
    const qsizetype count = m_host.timetableNames().size();
    if (!index || *index < 0 || *index >= count) {
        return badRequest(QStringLiteral("index 应为 0 到 %1 的作息表序号").arg(count - 1));
    }
    if (const QString failed = m_host.activateTimetable(*index); !failed.isEmpty()) {
        return error(500, failed);
    }
    return ok();
}

ApiReply WebApi::temporary(const QJsonObject& request)
{
    const QJsonValue on = request.value(QStringLiteral("on"));
    if (!on.isBool()) {
        return badRequest(QStringLiteral("on 应为 true 或 false"));
    }
    if (request.contains(QStringLiteral("weekday"))) {
        const auto weekday = intField(request, QStringLiteral("weekday"));
        if (!weekday || *weekday < 1 || *weekday > 7) {
            return badRequest(QStringLiteral("weekday 应为 1（星期日）到 7（星期六）"));
        }
        if (const QString failed = m_host.setTemporaryWeekday(*weekday - 1); !failed.isEmpty()) {
            return error(500, failed);
        }
    }
    m_engine.setTemporaryPlay(on.toBool());
    return ok();
}

// A day off or a make-up school day for one date, added to the school's calendar as the calendar
// window adds it: saved at once, then in force.
ApiReply WebApi::calendar(const QJsonObject& request)
{
    const QDate date =
        QDate::fromString(request.value(QStringLiteral("date")).toString(), Qt::ISODate);
    if (!date.isValid()) {
        return badRequest(QStringLiteral("date 应为 YYYY-MM-DD"));
    }
    const QString kind = request.value(QStringLiteral("kind")).toString();
    if (kind != u"off" && kind != u"make-up") {
        return badRequest(QStringLiteral("kind 应为 off（放假）或 make-up（上课）"));
    }
    CalendarEntry entry;
    entry.first = date;
    entry.last = date;
    entry.kind = kind == u"off" ? DayKind::Off : DayKind::MakeUp;
    if (entry.kind == DayKind::MakeUp) {
        const auto weekday = intField(request, QStringLiteral("weekday"));
        if (!weekday || *weekday < 1 || *weekday > 7) {
            return badRequest(QStringLiteral("上课日的 weekday 应为 1（星期日）到 7（星期六）"));
        }
        entry.weekday = *weekday - 1;
    }
    const QJsonValue name = request.value(QStringLiteral("name"));
    if (!name.isUndefined() && (!name.isString() || name.toString().size() > 40 ||
                                name.toString().contains(u';') ||
                                name.toString().contains(u'\n'))) {
        return badRequest(QStringLiteral("name 应为不含分号与换行的文字，至多 40 字"));
    }
    entry.name = name.toString().trimmed();

    std::vector<CalendarEntry> entries = readSchoolCalendar(m_programDir).calendar.entries;
    entries.push_back(entry);
    if (const WriteResult saved = saveSchoolCalendar(m_programDir, entries); !saved.ok()) {
        return error(500, saved.error);
    }
    m_engine.setCalendar(
        loadDayCalendar(m_programDir, SettingsModel(m_programDir).values().statutoryHoliday));
    return ok();
}

} // namespace quorlin
