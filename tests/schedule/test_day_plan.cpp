#include "recording_edges.h"
#include "core/media_path.h"
#include "schedule/day_plan.h"
#include "schedule/scheduler_state.h"
#include "schedule/scheduler_tick.h"
#include "schedule/task_playback.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <ctime>
#include <set>

#include <gtest/gtest.h>

using namespace quorlin;
using namespace quorlin::test;

namespace {

const QDate kMonday(2026, 12, 14);

QStringList planLines(const std::vector<PlannedFiring>& firings)
{
    QStringList lines;
    for (const PlannedFiring& f : firings) {
        lines.append(FormatClock(f.secondsOfDay) + ' ' + QString::number(f.task) + ' ' +
                     listName(f.list) + ' ' + f.name);
    }
    return lines;
}

// The day as the real tick rings it on a fake clock, scheduling running, in the same line form as
// planLines. The clock ticks every half second from a little before midnight and around every
// second a task lists, and leaps the quiet stretches between, where nothing can ring.
QStringList tickedDay(const TaskTable& table, const DayCalendar& calendar, const QDate& date,
                      bool badWeather)
{
    FakeClock clock;
    RecordingEdges edges;
    SchedulerState state;
    PlaybackSession session;
    const bool weatherPermitsPlay = !badWeather;
    Scheduler scheduler(table, calendar, state, session, weatherPermitsPlay,
                        {clock, edges.status, edges, edges.sound, edges, edges, edges});
    scheduler.tableChanged();
    state.running = !table.empty();
    state.refreshPending = true;
    edges.clock = &clock;

    const QDateTime midnight(date, QTime(0, 0));
    std::set<int> seconds;
    for (const TimetableRecord& record : table.records) {
        seconds.insert(record.task.times.cbegin(), record.task.times.cend());
    }
    QList<std::pair<QDateTime, QDateTime>> windows{{midnight.addSecs(-10), midnight.addSecs(3)}};
    const QDateTime end = midnight.addDays(1);
    for (const int secs : seconds) {
        // By the local clock: where the clocks change, an hour is missing or comes twice.
        const QDateTime at(date, QTime::fromMSecsSinceStartOfDay(secs * 1000));
        if (at.isValid()) {
            windows.append({at.addSecs(-3), std::min(at.addSecs(3), end)});
        }
    }
    QDateTime last = windows.first().first;
    for (const auto& [from, to] : windows) {
        for (clock.time = std::max(from, last); clock.time < to;
             clock.time = clock.time.addMSecs(500)) {
            if (clock.time == midnight) {
                edges.log.clear(); // the day before is not this day's
            }
            scheduler.SchedulerTick();
        }
        last = std::max(last, to);
    }
    static const QRegularExpression fire("^(\\S+) fire (\\d+) (primary|rain)$");
    QStringList lines;
    for (const QString& line : edges.log) {
        const QRegularExpressionMatch m = fire.match(line);
        if (!m.hasMatch()) {
            continue;
        }
        const int task = m.captured(2).toInt();
        QString list = m.captured(3);
        if (list == u"rain" && !hasPathItems(table.task(task).rainPaths)) {
            list = QStringLiteral("none");
        }
        lines.append(m.captured(1) + ' ' + m.captured(2) + ' ' + list + ' ' + table.task(task).name);
    }
    return lines;
}

// Many tasks of random times and weekdays, some with the weather rule, from a fixed seed.
QList<RecordFields> randomTasks(int count)
{
    QRandomGenerator random(2026);
    QList<RecordFields> tasks;
    for (int i = 0; i < count; ++i) {
        RecordFields task;
        task.name = QStringLiteral("任务%1").arg(i + 1);
        task.times.clear();
        for (int t = random.bounded(1, 5); t > 0; --t) {
            // Few distinct seconds, so that many tasks share one.
            task.times += FormatClock(random.bounded(7 * 3600, 7 * 3600 + 600)) + u';';
        }
        task.weekdays.clear();
        for (int d = 0; d < 7; ++d) {
            task.weekdays += random.bounded(2) ? "1;" : "0;";
        }
        task.weather = random.bounded(3) == 0 ? 1 : 0;
        if (random.bounded(2)) {
            task.rain = QStringLiteral("<path>\\雨.mp3<pathend>顺序<mode>");
        }
        tasks.append(task);
    }
    return tasks;
}

} // namespace

TEST(DayPlan, NamesEveryFiringOfTheDayWithItsList)
{
    const TaskTable table =
        tableOf({{.name = "午夜", .times = "00:00:00;23:59:59;", .weekdays = "1;1;1;1;1;1;1;"},
                 {.name = "操",
                  .times = "09:45:00;",
                  .rain = "<path>\\雨.mp3<pathend>顺序<mode>",
                  .weather = 1},
                 {.name = "无雨", .times = "10:00:00;", .weather = 1}});
    EXPECT_EQ(planLines(planDay(table, {}, kMonday, false)),
              QStringList({"00:00:00 1 primary 午夜", "09:45:00 2 primary 操",
                           "10:00:00 3 primary 无雨", "23:59:59 1 primary 午夜"}));
    EXPECT_EQ(planLines(planDay(table, {}, kMonday, true)),
              QStringList({"00:00:00 1 primary 午夜", "09:45:00 2 rain 操", "10:00:00 3 none 无雨",
                           "23:59:59 1 primary 午夜"}));
}

// The plan is found from the times directly; the tick must ring exactly what it says.
TEST(DayPlan, AgreesWithTheTickRunThroughTheDay)
{
    const QDate saturday = kMonday.addDays(5);
    const DayCalendar calendar(
        {{.first = kMonday.addDays(1), .last = kMonday.addDays(2), .name = "假"}},
        {{.first = saturday, .last = saturday, .kind = DayKind::MakeUp, .weekday = 3},
         {.first = kMonday.addDays(4), .last = kMonday.addDays(4), .kind = DayKind::Timetable,
          .timetable = "考试"},
         {.first = kMonday.addDays(2), .last = kMonday.addDays(2), .kind = DayKind::MakeUp,
          .weekday = 1}});
    const QList<QList<RecordFields>> tables = {
        {},
        // Several tasks on one second: the first in the file that rings today wins.
        {{.name = "甲", .times = "08:00:00;08:00:00;", .weekdays = "0;0;1;1;1;1;0;"},
         {.name = "乙", .times = "08:00:00;09:00:00;", .weekdays = "1;1;1;1;1;1;1;"},
         {.name = "丙", .times = "09:00:00;00:00:01;23:59:59;", .weekdays = "1;0;0;0;0;0;1;"}},
        // The weather rule with and without a rain list.
        {{.name = "操", .times = "09:45:00;", .rain = "<path>\\雨.mp3<pathend>顺序<mode>",
          .weather = 1},
         {.name = "无雨", .times = "09:45:00;10:00:00;", .weekdays = "1;1;1;1;1;1;1;",
          .weather = 1}},
        randomTasks(120),
    };
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const TaskTable table = tableOf(tables[t]);
        for (int day = 0; day < 7; ++day) {
            const QDate date = kMonday.addDays(day);
            for (const bool badWeather : {false, true}) {
                const QStringList planned = planLines(planDay(table, calendar, date, badWeather));
                EXPECT_EQ(planned.join('\n').toStdString(),
                          tickedDay(table, calendar, date, badWeather).join('\n').toStdString())
                    << "table " << t << ", " << date.toString(Qt::ISODate).toStdString()
                    << (badWeather ? ", rain" : "");
                if (t == 1 && day == 3 && !badWeather) { // a Thursday, as the table has it
                    EXPECT_EQ(planned.join(u'|').toStdString(), "08:00:00 1 primary 甲|09:00:00 2 primary 乙");
                }
            }
        }
    }
}

// Where the clocks change, the plan lists a bell of the hour that never comes nowhere, and a
// bell of the hour that comes twice once, as the tick rings them.
TEST(DayPlan, AgreesWithTheTickWhereTheClocksChange)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const TaskTable table = tableOf({{.name = "钟",
                                      .times = "01:30:00;02:00:00;02:30:00;03:00:00;03:30:00;",
                                      .weekdays = "1;1;1;1;1;1;1;"}});
    const QDate forward(2026, 3, 29);
    const QDate back(2026, 10, 25);
    const QStringList forwardPlan = planLines(planDay(table, {}, forward, false));
    const QStringList backPlan = planLines(planDay(table, {}, back, false));
    const QStringList forwardTicked = tickedDay(table, {}, forward, false);
    const QStringList backTicked = tickedDay(table, {}, back, false);
    if (zone.isNull()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", zone);
    }
    tzset();
    EXPECT_EQ(forwardPlan.join(u'|').toStdString(),
              "01:30:00 1 primary 钟|03:00:00 1 primary 钟|03:30:00 1 primary 钟");
    EXPECT_EQ(forwardPlan, forwardTicked);
    EXPECT_EQ(backPlan.size(), 5);
    EXPECT_EQ(backPlan, backTicked);
}
