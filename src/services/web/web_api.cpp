#include "web_api.h"

#include "core/calendar_files.h"
#include "core/clock_text.h"
#include "core/settings_model.h"
#include "core/spoken_notice.h"
#include "schedule/day_plan.h"
#include "services/history/history_store.h"
#include "web_commands.h"
#include "web_snapshot.h"
#include "web_status.h"
#include "web_zones.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>

namespace quorlin {
namespace {

ApiReply badRequest(const QString& message)
{
    return apiError(400, message);
}

// The day a query names with date=YYYY-MM-DD; today without one.
std::optional<QDate> queryDate(const QUrlQuery& query)
{
    // Only a missing date means today: an empty or malformed one gives an invalid QDate and so
    // nullopt, which plan() and history() answer with 400.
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
    // JSON has a single number type, so the value is cut to an int and compared: 3.0 passes as 3,
    // while 3.5 becomes 3, differs and is refused. The string "3" is refused too.
    if (!value.isDouble() || number != double(int(number))) {
        return std::nullopt;
    }
    return int(number);
}

QDate dateField(const QJsonObject& object, const QString& key)
{
    // A missing field or one that is not a string reads as empty text and gives an invalid date.
    // Unlike queryDate() there is no fallback to today, so callers must check isValid().
    return QDate::fromString(object.value(key).toString(), Qt::ISODate);
}

const QString kNotADate = QStringLiteral("date 应为 YYYY-MM-DD 格式的日期");

QJsonObject entryJson(const CalendarEntry& e)
{
    QJsonObject json{{"first", e.first.toString(Qt::ISODate)},
                     {"last", e.last.toString(Qt::ISODate)},
                     {"kind", dayKindName(e.kind)},
                     {"name", e.name}};
    if (e.kind == DayKind::MakeUp) {
        // Stored weekdays start at 0 for Sunday and go out from 1, so a stored 6 is sent as 7;
        // addCalendarDay() takes the 1 off again.
        json.insert("weekday", e.weekday + 1);
    } else if (e.kind == DayKind::Timetable) {
        json.insert("timetable", e.timetable);
    }
    return json;
}

// Saves the school's calendar and hands the calendar now in force to the engine.
WebApi::Answer saveCalendar(const QString& programDir, const std::vector<CalendarEntry>& entries)
{
    // The page edits days, not silent hours: those stay as they are.
    const std::vector<SilentSpan> silences = readSchoolCalendar(programDir).calendar.silences;
    // The silences just read are written back with the new entries, because the save takes both.
    // On failure the engine is not called and keeps the calendar it has.
    if (const WriteResult saved = saveSchoolCalendar(programDir, entries, silences); !saved.ok()) {
        return apiError(500, QStringLiteral("校历无法保存：") + saved.error);
    }
    // The engine gets the calendar as loaded from disk together with the statutory holiday
    // setting, not the bare entries passed in.
    const DayCalendar calendar =
        loadDayCalendar(programDir, SettingsModel(programDir).values().statutoryHoliday);
    // The calendar is captured by value because the call runs after this function has returned. By
    // then the file is already changed, whatever the engine answers.
    return WebApi::EngineCall(
        [calendar](WebCommands& commands) { return commands.setCalendar(calendar); });
}

} // namespace

WebApi::WebApi(const WebSnapshot& snapshot, const HistoryStore& history, QString programDir)
    : m_snapshot(snapshot), m_history(history), m_programDir(std::move(programDir))
{
}

ApiReply WebApi::get(const QString& path, const QUrlQuery& query) const
{
    if (path == u"status") {
        return apiOk(m_snapshot.status(QDateTime::currentDateTime()));
    }
    if (path == u"plan") {
        return plan(query);
    }
    if (path == u"history") {
        return history(query);
    }
    if (path == u"timetables") {
        return apiOk(m_snapshot.timetables());
    }
    if (path == u"tasks") {
        return apiOk(m_snapshot.tasks());
    }
    if (path == u"calendar") {
        return calendarEntries();
    }
    return apiError(404, QStringLiteral("没有这个接口"));
}

WebApi::Answer WebApi::post(const QString& path, const QByteArray& body) const
{
    if (path == u"stop") {
        return EngineCall([](WebCommands& commands) { return commands.stop(); });
    }
    static const QStringList paths{"play",     "running",         "timetable", "temporary",
                                   "calendar", "calendar/remove", "emergency"};
    if (!paths.contains(path)) {
        return apiError(404, QStringLiteral("没有这个接口"));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return badRequest(QStringLiteral("请求内容应为 JSON 对象"));
    }
    const QJsonObject request = document.object();
    if (path == u"play") {
        return playTask(request);
    }
    if (path == u"running" || path == u"temporary") {
        const QJsonValue on = request.value(QStringLiteral("on"));
        if (!on.isBool()) {
            return badRequest(QStringLiteral("on 应为 true 或 false"));
        }
        if (path == u"running") {
            return EngineCall(
                [on = on.toBool()](WebCommands& commands) { return commands.setRunning(on); });
        }
        std::optional<int> weekday;
        if (request.contains(QStringLiteral("weekday"))) {
            weekday = intField(request, QStringLiteral("weekday"));
            if (!weekday || *weekday < 1 || *weekday > 7) {
                return badRequest(QStringLiteral("weekday 应为 1（星期日）到 7（星期六）"));
            }
        }
        return EngineCall([on = on.toBool(), weekday](WebCommands& commands) {
            return commands.setTemporary(on, weekday);
        });
    }
    if (path == u"timetable") {
        const auto index = intField(request, QStringLiteral("index"));
        const qsizetype count = m_snapshot.timetableCount();
        if (!index || *index < 0 || *index >= count) {
            return badRequest(QStringLiteral("index 应为 0 到 %1 的作息表序号").arg(count - 1));
        }
        return EngineCall(
            [index = *index](WebCommands& commands) { return commands.activateTimetable(index); });
    }
    if (path == u"calendar") {
        return addCalendarDay(request);
    }
    if (path == u"emergency") {
        return emergency(request);
    }
    return removeCalendarEntry(request);
}

// Plays a task now: by identity (what the page sends: it still names the task after others
// changed), or by row number; in the zones the request names, or else in the task's own.
WebApi::Answer WebApi::playTask(const QJsonObject& request) const
{
    // Zones are checked before the task is looked up, so a malformed list gets its 400 even when
    // the task is gone too.
    const auto zonesOrRefusal = zonesField(request);
    if (const auto* refused = std::get_if<ApiReply>(&zonesOrRefusal)) {
        return *refused;
    }
    const auto zones = std::get<std::optional<ZoneChoice>>(zonesOrRefusal);
    // The row is found here, from the table the page was shown; the engine's thread only
    // checks that the task is still there.
    if (const QJsonValue id = request.value(QStringLiteral("id")); id.isString()) {
        // The ids stand in row order, so the position found gives the task number: the third id is
        // at offset 2 and becomes task 3. An id that is not a string does not reach this branch
        // and leaves the row number in "task" to decide.
        const QJsonArray ids = m_snapshot.tasks().value(QStringLiteral("ids")).toArray();
        const auto row = std::find(ids.begin(), ids.end(), id);
        if (row == ids.end()) {
            return apiError(404, taskGoneText());
        }
        // Number and identity travel together, so that the engine can tell whether the row still
        // holds the same task.
        return EngineCall([task = int(row - ids.begin()) + 1, id = id.toString(), zones](
                              WebCommands& commands) { return commands.play(task, id, zones); });
    }
    // Here only the row number is known, so the call carries no identity to compare against.
    const auto task = intField(request, QStringLiteral("task"));
    const int count = m_snapshot.taskCount();
    if (!task || *task < 1 || *task > count) {
        return badRequest(QStringLiteral("task 应为 1 到 %1 的任务序号").arg(count));
    }
    return EngineCall(
        [task = *task, zones](WebCommands& commands) { return commands.play(task, zones); });
}

ApiReply WebApi::plan(const QUrlQuery& query) const
{
    const auto date = queryDate(query);
    if (!date) {
        return badRequest(kNotADate);
    }
    // A firing is marked rung when the history has its task's bell at its second: by the task's
    // identity, which other tasks deleted or moved since do not change.
    QSet<QPair<QString, int>> rung;
    // No read error is asked for here, unlike in history(): the plan is answered all the same, and
    // a firing without a matching event counts as not rung.
    for (const HistoryEvent& e : m_history.readDay(*date)) {
        if (e.kind == HistoryKind::Rang) {
            // Both parts of the key are needed: one task may fire several times a day, and two
            // tasks may share a second.
            rung.insert({e.taskId, secondsOfDay(e.at.time())});
        }
    }
    QJsonArray list;
    // Today's plan follows today's weather and temporary play, as the bells do.
    const WebSnapshot::Today today =
        *date == QDate::currentDate() ? m_snapshot.today() : WebSnapshot::Today{};
    // For any day but today a default Today goes in, so today's weather and temporary weekday do
    // not leak into the plans of other dates.
    for (const PlannedFiring& f :
         planDayOf(m_programDir, *date, today.badWeather, today.tempWeekday)) {
        list.append(QJsonObject{{"time", FormatClock(f.secondsOfDay)},
                                {"task", f.task},
                                {"id", f.taskId},
                                {"list", listName(f.list)},
                                {"name", f.name},
                                {"zones", QJsonArray::fromStringList(f.zones)},
                                {"rung", rung.contains({f.taskId, f.secondsOfDay})}});
    }
    return apiOk({{"date", date->toString(Qt::ISODate)}, {"firings", list}});
}

ApiReply WebApi::history(const QUrlQuery& query) const
{
    const auto date = queryDate(query);
    if (!date) {
        return badRequest(kNotADate);
    }
    QString readError;
    const std::vector<HistoryEvent> events = m_history.readDay(*date, &readError);
    // A failed read is reported as an error, since an empty list would look like a day on which
    // nothing happened.
    if (!readError.isEmpty()) {
        return apiError(500, QStringLiteral("播放记录无法读取：") + readError);
    }
    QJsonArray list;
    for (const HistoryEvent& e : events) {
        // A negative latenessMs goes out as null, while 0 stays 0, so a client can tell a bell on
        // time from an event without a lateness.
        list.append(QJsonObject{{"time", e.at.toString(QStringLiteral("HH:mm:ss.zzz"))},
                                {"kind", kindName(e.kind)},
                                {"task", e.task},
                                {"id", e.taskId},
                                {"name", e.taskName},
                                {"latenessMs", e.latenessMs >= 0 ? QJsonValue(e.latenessMs)
                                                                 : QJsonValue()},
                                {"reason", itemAndReason(e)},
                                {"zone", e.zone}});
    }
    // The word is only for the summary sentence; the "date" field carries the ISO date for today
    // as well.
    const QString dayWord =
        *date == QDate::currentDate() ? QStringLiteral("今天") : date->toString(Qt::ISODate);
    return apiOk({{"date", date->toString(Qt::ISODate)},
                  {"events", list},
                  {"summary", daySummary(dayWord, events)}});
}

ApiReply WebApi::calendarEntries() const
{
    // The file is read anew for each request, so edits made outside this API show up too. Only the
    // school's own entries are listed, each with the first, last and kind that
    // removeCalendarEntry() matches on.
    const ParsedCalendar school = readSchoolCalendar(m_programDir).calendar;
    QJsonArray list;
    for (const CalendarEntry& e : school.entries) {
        list.append(entryJson(e));
    }
    QJsonArray silences;
    for (const SilentSpan& s : school.silences) {
        silences.append(QJsonObject{{"first", s.first.toString(Qt::ISODate)},
                                    {"last", s.last.toString(Qt::ISODate)},
                                    {"from", FormatClock(s.from)},
                                    {"to", FormatClock(s.to)},
                                    {"name", s.name}});
    }
    return apiOk({{"entries", list}, {"silences", silences}});
}

// A day off or a make-up school day for one date, saved into the school's calendar as the
// calendar window saves it and then in force. An earlier entry of that one date is replaced; an
// entry that would change nothing (the date lies in a longer break, say) is refused with what
// stands there, never taken silently.
WebApi::Answer WebApi::addCalendarDay(const QJsonObject& request) const
{
    const QDate date = dateField(request, QStringLiteral("date"));
    if (!date.isValid()) {
        return badRequest(kNotADate);
    }
    const QString kind = request.value(QStringLiteral("kind")).toString();
    if (kind != u"off" && kind != u"make-up") {
        return badRequest(QStringLiteral("kind 应为 off（放假）或 make-up（上课）"));
    }
    // The weekday of 1 stays in place for a day off. It must match what a parsed day off carries,
    // because the check before saving compares weekdays for both kinds.
    CalendarEntry entry{date, date, kind == u"off" ? DayKind::Off : DayKind::MakeUp, 1, {}, {}};
    if (entry.kind == DayKind::MakeUp) {
        const auto weekday = intField(request, QStringLiteral("weekday"));
        if (!weekday || *weekday < 1 || *weekday > 7) {
            return badRequest(QStringLiteral("上课日的 weekday 应为 1（星期日）到 7（星期六）"));
        }
        // Requests count from 1 and entries from 0, so Monday comes in as 2 and is stored as 1.
        entry.weekday = *weekday - 1;
    }
    const QJsonValue name = request.value(QStringLiteral("name"));
    const QString nameText = name.toString().trimmed();
    // Line and paragraph separators are not in the control category and have to be named. The text
    // was trimmed first, so a line break at its end is dropped and not refused.
    const bool control = std::any_of(nameText.cbegin(), nameText.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
    // The name is optional, but a null is refused like any other value that is not text. The limit
    // of 40 applies after trimming.
    if (!name.isUndefined() &&
        (!name.isString() || nameText.size() > 40 || nameText.contains(u';') || control)) {
        return badRequest(QStringLiteral("name 应为不含分号与控制字符的文字，至多 40 字"));
    }
    entry.name = nameText;

    CalendarFile school = readSchoolCalendar(m_programDir);
    std::vector<CalendarEntry> entries = school.calendar.entries;
    // Only entries of exactly this one day go, whatever their kind. A longer span that covers the
    // date stays, and may still decide the day in the check below.
    std::erase_if(entries, [&](const CalendarEntry& e) { return e.first == date && e.last == date; });
    entries.push_back(entry);
    // The calendar as it will be read back from the file decides.
    const DayCalendar after({}, parseCalendar(calendarText(entries)).entries);
    const auto rule = after.dayRule(date);
    // Nothing has been saved yet, so a refusal leaves the file as it was. If a break from 1 to 5
    // May wins over a make-up day on 2 May, the rule found is Off and not MakeUp, and the answer
    // is 409 with that rule's text.
    if (!rule || rule->kind != entry.kind || rule->weekday != entry.weekday) {
        return apiError(409, QStringLiteral("%1 已在校历中：%2，这一条不会生效；请先删除那一条")
                                 .arg(date.toString(Qt::ISODate), rule ? dayRuleText(*rule) : QString()));
    }
    return saveCalendar(m_programDir, entries);
}

WebApi::Answer WebApi::removeCalendarEntry(const QJsonObject& request) const
{
    const QDate first = dateField(request, QStringLiteral("first"));
    const QDate last = dateField(request, QStringLiteral("last"));
    const QString kind = request.value(QStringLiteral("kind")).toString();
    if (!first.isValid() || !last.isValid()) {
        return badRequest(QStringLiteral("first 和 last 应为 YYYY-MM-DD 格式的日期"));
    }
    std::vector<CalendarEntry> entries = readSchoolCalendar(m_programDir).calendar.entries;
    // All three values must match, so a span can only be removed whole: asking for 2 May does not
    // cut a day out of 1 to 5 May. Equal duplicates go together, and an unknown kind matches
    // nothing.
    const auto removed = std::erase_if(entries, [&](const CalendarEntry& e) {
        return e.first == first && e.last == last && dayKindName(e.kind) == kind;
    });
    // Without a match the file is not rewritten and the engine is not called.
    if (removed == 0) {
        return apiError(404, QStringLiteral("校历中没有这一条"));
    }
    return saveCalendar(m_programDir, entries);
}

// Starts or stops the emergency broadcast. Starting sounds the alarm in every zone and holds
// every bell, so it asks for the page's confirm step as well as the session.
WebApi::Answer WebApi::emergency(const QJsonObject& request) const
{
    const QString action = request.value(QStringLiteral("action")).toString();
    if (action == u"stop") {
        return EngineCall([](WebCommands& commands) { return commands.stopEmergency(); });
    }
    if (action != u"start") {
        return badRequest(QStringLiteral("action 应为 start（开始）或 stop（停止）"));
    }
    const QJsonValue text = request.value(QStringLiteral("text"));
    if (!text.isUndefined() && (!text.isString() || text.toString().size() > kSpokenTextLimit)) {
        return badRequest(QStringLiteral("text 应为播报文字，至多 %1 字").arg(kSpokenTextLimit));
    }
    if (request.value(QStringLiteral("confirm")) != QJsonValue(true)) {
        return badRequest(QStringLiteral("开始紧急广播前请先确认（confirm 应为 true）"));
    }
    return EngineCall(
        [text = text.toString()](WebCommands& commands) { return commands.startEmergency(text); });
}

} // namespace quorlin
