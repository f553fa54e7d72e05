#include "recording_edges.h"
#include "core/school_calendar.h"
#include "schedule/scheduler_state.h"
#include "schedule/scheduler_tick.h"
#include "schedule/task_playback.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>

using namespace quorlin;
using namespace quorlin::test;

namespace {

const QDate kMonday(2026, 12, 14);
const QDate kWednesday(2026, 12, 16);

QDateTime at(const QDate& date, const char* time)
{
    return QDateTime(date, QTime::fromString(QString::fromLatin1(time), "hh:mm:ss.zzz"));
}

} // namespace

class SchedulerTest : public ::testing::Test
{
protected:
    FakeClock clock;
    RecordingEdges edges;
    TaskTable table;
    SchedulerState state;
    PlaybackSession session;
    DayCalendar calendar;
    bool weatherPermitsPlay = true;
    std::unique_ptr<Scheduler> scheduler;

    void load(const QList<RecordFields>& records)
    {
        table = tableOf(records);
        scheduler = std::make_unique<Scheduler>(
            table, calendar, state, session, weatherPermitsPlay,
            Scheduler::Edges{clock, edges.status, edges, edges.sound, edges, edges, edges});
        scheduler->tableChanged();
        edges.status.clearDay(); // as the engine does for a new table
        state.running = !table.empty();
        state.refreshPending = true;
        edges.clock = &clock;
    }

    // Ticks every 500 ms from `from` up to, not including, `to`.
    void run(const QDateTime& from, const QDateTime& to)
    {
        for (clock.time = from; clock.time < to; clock.time = clock.time.addMSecs(500)) {
            scheduler->SchedulerTick();
        }
    }

    void tickAt(const QDateTime& time)
    {
        clock.time = time;
        scheduler->SchedulerTick();
    }

    QStringList fired() const { return edges.log.filter(" fire "); }
};

TEST_F(SchedulerTest, FiresOnTheFirstTickOfItsSecondOnce)
{
    load({{.times = "08:00:00;"}});
    run(at(kMonday, "07:59:50.250"), at(kMonday, "08:00:10.000"));
    EXPECT_EQ(fired(), QStringList{"08:00:00 fire 1 primary"});
    EXPECT_EQ(edges.log.indexOf("08:00:00 select 1"),
              edges.log.indexOf("08:00:00 fire 1 primary") - 1);
}

TEST_F(SchedulerTest, TieBreaksAndRepeatedTimes)
{
    load({{.name = "甲", .times = "09:00:00;08:00:00;08:00:00;"},
          {.name = "乙", .times = "08:00:00;09:00:00;"}});
    run(at(kMonday, "07:59:58.000"), at(kMonday, "09:00:05.000"));
    EXPECT_EQ(fired(), QStringList({"08:00:00 fire 1 primary", "09:00:00 fire 1 primary"}));
    EXPECT_EQ(edges.log.filter("skipped"), QStringList({"08:00:00 skipped 2 与任务“甲”在同一秒",
                                                        "09:00:00 skipped 2 与任务“甲”在同一秒"}));
}

// One task per zone and second: tasks for different zones ring together; one that shares a
// zone with a task listed before it is skipped, naming the task that holds the zone.
TEST_F(SchedulerTest, EachZoneRingsTheFirstTaskOfItsSecond)
{
    load({{.name = "高一听力", .times = "08:00:00;", .zones = {"高一"}},
          {.name = "高二听力", .times = "08:00:00;", .zones = {"高二"}},
          {.name = "全校", .times = "08:00:00;09:00:00;"},
          {.name = "高一二", .times = "08:00:00;09:00:00;", .zones = {"高二", "高一"}},
          {.name = "操场", .times = "09:00:00;", .zones = {"操场"}}});
    run(at(kMonday, "07:59:58.000"), at(kMonday, "09:00:02.000"));
    EXPECT_EQ(fired(), QStringList({"08:00:00 fire 1 primary", "08:00:00 fire 2 primary",
                                    "09:00:00 fire 3 primary"}));
    EXPECT_EQ(edges.log.filter("skipped"),
              QStringList({"08:00:00 skipped 3 与任务“高一听力”在同一秒",
                           "08:00:00 skipped 4 与任务“高一听力”在同一秒",
                           "09:00:00 skipped 4 与任务“全校”在同一秒",
                           "09:00:00 skipped 5 与任务“全校”在同一秒"}));
}

TEST_F(SchedulerTest, WeekdaysAndTemporaryPlay)
{
    load({{.name = "周一", .times = "08:00:00;", .weekdays = "0;1;0;0;0;0;0;"},
          {.name = "周六", .times = "09:00:00;", .weekdays = "0;0;0;0;0;0;1;"},
          {.name = "周三", .times = "10:00:00;", .weekdays = "0;0;0;1;0;0;0;"}});
    run(at(kMonday.addDays(1), "07:59:58.000"), at(kMonday.addDays(1), "08:00:03.000"));
    EXPECT_TRUE(fired().isEmpty()); // Tuesday

    // Temporary play with "按星期六作息" on a Wednesday adds Saturday's tasks to Wednesday's.
    tickAt(at(kWednesday, "08:59:57.000")); // ticked on the day: a new day ends it
    state.tempPlayWeekday = 6;
    state.tempPlay = true;
    run(at(kWednesday, "08:59:58.000"), at(kWednesday, "10:00:03.000"));
    EXPECT_EQ(fired(), QStringList({"09:00:00 fire 2 primary", "10:00:00 fire 3 primary"}));

    // No weekday chosen: the temporary rule matches nothing.
    edges.log.clear();
    tickAt(at(kWednesday.addDays(1), "08:59:57.000"));
    state.tempPlay = true;
    state.tempPlayWeekday = -1;
    run(at(kWednesday.addDays(1), "08:59:58.000"), at(kWednesday.addDays(1), "09:00:03.000"));
    EXPECT_TRUE(fired().isEmpty());
}

TEST_F(SchedulerTest, DayOffIsShownWhileOtherTasksStillPlay)
{
    load({{.name = "周日", .times = "07:00:00;", .weekdays = "1;0;0;0;0;0;0;"},
          {.name = "上课", .times = "08:00:00;"}});
    run(at(kMonday, "07:59:50.000"), at(kMonday, "08:00:03.000"));
    EXPECT_EQ(edges.log.filter("holiday").size(), 1);
    EXPECT_EQ(fired(), QStringList{"08:00:00 fire 2 primary"});
    EXPECT_EQ(state.nextTaskTime, 0); // until the refresh after the firing
}

// Silent hours (an exam) ring no bell and no pre-bell signal; the bell is recorded as skipped,
// and the first bell after them rings.
TEST_F(SchedulerTest, SilentHoursRingNothing)
{
    const QDate monday(2026, 12, 14);
    calendar = DayCalendar({}, {}, {}, {{monday, monday, 8 * 3600 + 30 * 60, 11 * 3600 + 30 * 60, "期末考试"}});
    state.signalLeadSeconds = 30;
    load({{.name = "上课", .times = "08:30:00;09:00:00;11:31:00;"}});
    run(at(monday, "08:29:00.000"), at(monday, "09:00:05.000"));
    EXPECT_TRUE(fired().isEmpty());
    EXPECT_TRUE(edges.log.filter("beep").isEmpty());
    EXPECT_EQ(edges.log.filter("skipped"),
              QStringList({"08:30:00 skipped 1 静音时段：期末考试", "09:00:00 skipped 1 静音时段：期末考试"}));
    run(at(monday, "11:30:00.000"), at(monday, "11:31:02.000"));
    EXPECT_EQ(fired(), QStringList{"11:31:00 fire 1 primary"});
    EXPECT_EQ(edges.log.filter("beep"), QStringList{"11:30:30 beep"});
    // The next day has no silent hours.
    EXPECT_EQ(calendar.silenceAt(monday.addDays(1), 9 * 3600), "");
}

// The panel's next bell is the next one that really rings: never one of silent hours, neither
// before them nor once one of theirs has been skipped.
TEST_F(SchedulerTest, TheNextBellShownIsTheFirstAfterSilentHours)
{
    const struct
    {
        int silenceEnds; // seconds of day; silent hours begin at 08:30
        int nextBell;    // shown from the 08:00 bell on; 0 = the day is done
        int countdown;   // at 08:30:02, just after the silent skip; -1 = none
    } cases[] = {{11 * 3600 + 30 * 60, 11 * 3600 + 31 * 60, 3 * 3600 + 58},
                 {12 * 3600, 0, -1}};
    for (const auto& c : cases) {
        calendar = DayCalendar({}, {}, {},
                               {{kMonday, kMonday, 8 * 3600 + 30 * 60, c.silenceEnds, "期末考试"}});
        load({{.name = "上课", .times = "08:00:00;08:30:00;09:00:00;11:31:00;"}});
        run(at(kMonday, "07:59:50.000"), at(kMonday, "08:00:03.000"));
        EXPECT_EQ(edges.status.nextBellTime(), c.nextBell) << c.silenceEnds;
        EXPECT_EQ(edges.status.line() == StatusModel::Line::DayDone, c.nextBell == 0);
        run(at(kMonday, "08:29:58.000"), at(kMonday, "08:30:03.000"));
        EXPECT_EQ(edges.log.filter("skipped").size(), 1);
        EXPECT_EQ(edges.status.nextBellTime(), c.nextBell) << c.silenceEnds;
        EXPECT_EQ(edges.status.countdown(), c.countdown) << c.silenceEnds; // not 00:00:00
        edges.log.clear();
    }
}

// Monday 2025-09-29 to Sunday 10-05: a holiday from Wednesday, the Sunday before a make-up day.
TEST_F(SchedulerTest, CalendarDecidesWhichWeekdayRings)
{
    const QDate sunday(2025, 9, 28);
    calendar =
        DayCalendar({{.first = QDate(2025, 10, 1), .last = QDate(2025, 10, 8), .name = "国庆节"},
                     {.first = sunday,
                      .last = sunday,
                      .kind = DayKind::MakeUp,
                      .weekday = 2,
                      .name = "国庆节"}},
                    {});
    load({{.name = "上课", .times = "08:00:00;"},
          {.name = "周二操", .times = "09:00:00;", .weekdays = "0;0;1;0;0;0;0;"}});
    run(at(sunday, "07:59:50.000"), at(sunday, "09:00:03.000"));
    EXPECT_EQ(fired(), QStringList({"08:00:00 fire 1 primary", "09:00:00 fire 2 primary"}));
    EXPECT_TRUE(edges.log.filter("holiday").isEmpty());

    edges.log.clear();
    const QDate holiday(2025, 10, 1);
    run(at(holiday.addDays(-1), "23:59:58.000"), at(holiday, "08:00:05.000"));
    EXPECT_TRUE(fired().isEmpty());
    EXPECT_TRUE(edges.log.contains("00:00:00 day 2025-10-01"));
    const auto lastMessage = [this] {
        return edges.log.filter(QRegularExpression("alldone|holiday")).last();
    };
    EXPECT_EQ(lastMessage(), "00:00:00 holiday 国庆节");
    // A later refresh leaves the holiday's name on the panel instead of "all done".
    state.refreshPending = true;
    run(at(holiday, "10:00:00.000"), at(holiday, "10:00:02.000"));
    EXPECT_FALSE(state.refreshPending);
    EXPECT_EQ(lastMessage(), "00:00:00 holiday 国庆节");

    // Temporary play still rings the chosen weekday's tasks on a holiday.
    edges.log.clear();
    state.tempPlayWeekday = 2;
    state.tempPlay = true;
    run(at(holiday, "08:59:58.000"), at(holiday, "09:00:03.000"));
    EXPECT_EQ(fired(), QStringList{"09:00:00 fire 2 primary"});
}

TEST_F(SchedulerTest, WeatherRule)
{
    const QString rain = "<path>\\雨.mp3<pathend>顺序<mode>";
    load({{.times = "08:00:00;", .rain = rain, .weather = 1},
          {.times = "09:00:00;", .rain = "<path>\\雨.mp3<pathend>顺序", .weather = 1}, // cut short
          {.times = "10:00:00;", .weather = 0}});
    weatherPermitsPlay = false;
    run(at(kMonday, "07:59:58.000"), at(kMonday, "10:00:03.000"));
    EXPECT_EQ(fired(), QStringList({"08:00:00 fire 1 rain", "09:00:00 fire 2 rain",
                                    "10:00:00 fire 3 primary"}));
    EXPECT_EQ(edges.log.filter("weatherskip"), QStringList{"09:00:00 weatherskip"});
    EXPECT_EQ(edges.log.filter("skipped"),
              QStringList{"09:00:00 skipped 2 天气不宜，没有雨天的替代"});

    edges.log.clear();
    weatherPermitsPlay = true;
    run(at(kMonday.addDays(1), "07:59:58.000"), at(kMonday.addDays(1), "08:00:03.000"));
    EXPECT_EQ(fired(), QStringList{"08:00:00 fire 1 primary"});
    EXPECT_TRUE(edges.log.filter("weatherskip").isEmpty());
}

TEST_F(SchedulerTest, PreBellSignal)
{
    load({{.times = "10:00:00;"}});
    state.signalLeadSeconds = 30;
    run(at(kMonday, "09:58:00.000"), at(kMonday, "10:00:02.000"));
    EXPECT_EQ(edges.log.filter("beep"), QStringList{"09:59:30 beep"});

    // Busy at the first tick inside the window: skipped for this task, not postponed.
    edges.log.clear();
    const QDate tuesday = kMonday.addDays(1);
    run(at(tuesday, "09:58:00.000"), at(tuesday, "09:59:30.000"));
    edges.playing = true;
    run(at(tuesday, "09:59:30.000"), at(tuesday, "09:59:40.000"));
    edges.playing = false;
    run(at(tuesday, "09:59:40.000"), at(tuesday, "10:00:02.000"));
    EXPECT_TRUE(edges.log.filter("beep").isEmpty());

    edges.log.clear();
    state.signalLeadSeconds = 0;
    run(at(kWednesday, "09:58:00.000"), at(kWednesday, "10:00:02.000"));
    EXPECT_TRUE(edges.log.filter("beep").isEmpty());
}

TEST_F(SchedulerTest, NextTaskAndAllDone)
{
    load({{.name = "",
           .times = "00:00:00;08:00:00;",
           .paths = "<path>\\铃声\\上课.mp3<pathend>顺序<mode>"},
          {.name = "午间", .times = "12:00:00;", .paths = "<path>\\音乐\\<pathend>随机<mode>"}});
    run(at(kMonday, "07:00:00.000"), at(kMonday, "07:00:02.000"));
    EXPECT_EQ(edges.log.filter("next"), QStringList{"07:00:01 next 08:00:00 上课.mp3"});
    run(at(kMonday, "07:59:59.000"), at(kMonday, "08:00:02.000"));
    EXPECT_EQ(edges.log.filter("next").last(), "08:00:01 next 12:00:00 午间");
    // Its countdown comes with it, not a second later beside the last bell's 00:00:00.
    EXPECT_EQ(edges.log.indexOf("08:00:01 countdown 03:59:59"),
              edges.log.indexOf("08:00:01 next 12:00:00 午间") + 1);
    run(at(kMonday, "11:59:59.000"), at(kMonday, "12:00:02.000"));
    EXPECT_EQ(edges.log.filter("alldone"), QStringList{"12:00:01 alldone"});
    EXPECT_EQ(edges.log.filter("countdown").mid(edges.log.filter("countdown").size() - 2),
              QStringList({"12:00:00 countdown 00:00:00", "12:00:01 countdown none"}));
}

TEST_F(SchedulerTest, MidnightTaskFiresButIsNeverTheNextTask)
{
    load({{.times = "00:00:00;", .weekdays = "1;1;1;1;1;1;1;"}});
    run(at(kMonday.addDays(-1), "23:59:50.000"), at(kMonday, "00:00:03.000"));
    EXPECT_EQ(fired(), QStringList{"00:00:00 fire 1 primary"});
    EXPECT_TRUE(edges.log.filter("next").isEmpty());
}

TEST_F(SchedulerTest, FirstBellAfterMidnightRingsOnce)
{
    load({{.times = "07:00:00;"}});
    run(at(kMonday, "00:00:00.000"), at(kMonday, "00:00:06.000")); // refreshDelay is left at 5
    run(at(kMonday, "06:59:59.000"), at(kMonday, "07:00:03.000"));
    EXPECT_EQ(fired(), QStringList{"07:00:00 fire 1 primary"});
}

TEST_F(SchedulerTest, TimedShutdownOnlyWhileRunningAndTicked)
{
    load({{.times = "08:00:00;"}});
    state.shutdownTime = 22 * 3600;
    run(at(kMonday, "21:59:59.000"), at(kMonday, "22:00:01.000"));
    EXPECT_TRUE(edges.log.filter("shutdown").isEmpty()); // box not ticked

    state.shutdownOn = true;
    state.running = false;
    run(at(kMonday, "21:59:59.000"), at(kMonday, "22:00:01.000"));
    EXPECT_TRUE(edges.log.filter("shutdown").isEmpty());

    state.running = true;
    run(at(kMonday, "21:59:59.000"), at(kMonday, "22:00:01.000"));
    EXPECT_EQ(edges.log.filter("shutdown"),
              QStringList({"22:00:00 shutdown", "22:00:00 shutdown"}));

    edges.log.clear();
    state.shutdownTime = 0; // off, even at midnight
    run(at(kMonday, "23:59:59.000"), at(kMonday.addDays(1), "00:00:01.000"));
    EXPECT_TRUE(edges.log.filter("shutdown").isEmpty());
}

TEST_F(SchedulerTest, WeatherRequestsFollowThePeriodOncePerSecond)
{
    load({{.times = "08:00:00;"}});
    state.weatherPeriodSeconds = 2 * 3600;
    for (const char* time : {"00:00:00.000", "01:00:00.000", "02:00:00.000", "04:00:00.000"}) {
        run(at(kMonday, time), at(kMonday, time).addSecs(1));
    }
    EXPECT_EQ(edges.log.filter("weather"),
              QStringList({"00:00:00 weather", "02:00:00 weather", "04:00:00 weather"}));

    edges.log.clear();
    state.running = false;
    run(at(kMonday, "06:00:00.000"), at(kMonday, "06:00:01.000"));
    state.running = true;
    state.weatherPeriodSeconds = 0;
    run(at(kMonday, "08:00:00.000"), at(kMonday, "08:00:01.000"));
    EXPECT_TRUE(edges.log.filter("weather").isEmpty());
}

TEST_F(SchedulerTest, PlayTimeLimitStopsAfterItsSeconds)
{
    load({{.times = "08:00:00;"}});
    // Two requests playing at once in different zones, each with its own limit.
    session.limits = {{7, 0, 180}, {8, 0, 20}}; // 90 s, 10 s
    edges.log.clear();
    run(at(kMonday, "08:00:00.000"), at(kMonday, "08:01:31.000"));
    EXPECT_EQ(edges.log.filter("limit"),
              QStringList({"08:00:09 limit reached 8", "08:01:29 limit reached 7"}));
    EXPECT_TRUE(session.limits.empty());
}

TEST_F(SchedulerTest, RunButtonAnimation)
{
    load({{.times = "08:00:00;"}});
    run(at(kMonday, "06:00:00.000"), at(kMonday, "06:00:20.000"));
    QStringList images;
    for (const QString& line : edges.log.filter(" image ")) {
        images.append(line.section(' ', 2));
    }
    EXPECT_EQ(images, QStringList({"39", "40", "39", "41", "39", "42", "39", "43"}));
}

TEST_F(SchedulerTest, ShortStallStillRingsTheSkippedBell)
{
    load({{.times = "08:00:00;"}, {.times = "09:00:00;"}});
    run(at(kMonday, "07:59:50.000"), at(kMonday, "07:59:59.000"));
    tickAt(at(kMonday, "08:00:03.200")); // blocked for four seconds
    EXPECT_EQ(fired(), QStringList{"08:00:03 fire 1 primary"});

    // A larger jump (the clock set forward, a resume) rings nothing long overdue.
    run(at(kMonday, "08:59:50.000"), at(kMonday, "08:59:53.000"));
    tickAt(at(kMonday, "09:00:30.000"));
    EXPECT_EQ(fired().size(), 1);
}

TEST_F(SchedulerTest, ClockSetBackNeverRingsTheSameSecondTwice)
{
    load({{.times = "08:00:00;"}});
    run(at(kMonday, "07:59:58.000"), at(kMonday, "08:00:05.000"));
    run(at(kMonday, "07:59:58.000"), at(kMonday, "08:00:05.000"));
    EXPECT_EQ(fired().size(), 1);
    run(at(kMonday.addDays(1), "07:59:58.000"), at(kMonday.addDays(1), "08:00:05.000"));
    EXPECT_EQ(fired().size(), 2); // the next day rings again
}

// Caught up in one tick, every bell but the last would be cut at once by the next: the last
// plays, the others are told as overtaken, and none of them rings twice.
TEST_F(SchedulerTest, ABellOvertakenInAShortStallIsToldNotCutUnheard)
{
    struct Case
    {
        QStringList fired;
        QStringList skipped;
    };
    const QString overtaken = QStringLiteral("被 08:00:02 的任务取代（程序停顿）");
    const Case cases[] = {
        {{"08:00:03 fire 2 primary"}, {"08:00:03 skipped 1 " + overtaken}},
        {{"08:00:03 fire 2 primary"},
         {"08:00:03 skipped 1 " + overtaken, "08:00:03 skipped 3 " + overtaken}},
    };
    for (int n = 0; n < 2; ++n) {
        edges.log.clear();
        QList<RecordFields> bells{{.times = "08:00:00;"}, {.times = "08:00:02;"}};
        if (n == 1) {
            bells.append({.times = "08:00:01;"});
        }
        load(bells);
        run(at(kMonday.addDays(n), "07:59:50.200"), at(kMonday.addDays(n), "07:59:59.300"));
        tickAt(at(kMonday.addDays(n), "08:00:03.200")); // stopped from 07:59:59.2 for four seconds
        run(at(kMonday.addDays(n), "08:00:03.700"), at(kMonday.addDays(n), "08:00:06.000"));
        EXPECT_EQ(fired(), cases[n].fired) << n;
        EXPECT_EQ(edges.log.filter("skipped"), cases[n].skipped) << n;
        EXPECT_TRUE(edges.log.filter("alldone").size() == 1) << n;
    }
}

// A weather-rule bell with nothing to play on a bad day overtakes nothing in a stall.
TEST_F(SchedulerTest, ASilentBellInAStallOvertakesNothing)
{
    weatherPermitsPlay = false;
    load({{.times = "08:00:00;"}, {.times = "08:00:02;", .weather = 1}});
    run(at(kMonday, "07:59:50.200"), at(kMonday, "07:59:59.300"));
    tickAt(at(kMonday, "08:00:03.200"));
    EXPECT_EQ(fired(), QStringList{"08:00:03 fire 1 primary"});
    EXPECT_EQ(edges.log.filter("skipped"),
              QStringList{"08:00:03 skipped 2 天气不宜，没有雨天的替代"});
}

// Set back more than a few days and forward again, each date still rings a second only once.
TEST_F(SchedulerTest, ASecondRingsOnceADateHoweverFarTheClockGoes)
{
    load({{.times = "08:00:00;", .weekdays = "1;1;1;1;1;1;1;"}});
    for (int day : {0, 1, 2, 3, 4, 5, -7, -7, 5}) {
        run(at(kMonday.addDays(day), "07:59:58.000"), at(kMonday.addDays(day), "08:00:02.000"));
    }
    EXPECT_EQ(fired().size(), 7);
}

// Set back across midnight, the clock finds each date's bells already rung; sent forward across
// midnight, it lists the bells of the day it left as well as today's.
TEST_F(SchedulerTest, MidnightBothWays)
{
    load({{.name = "晚", .times = "23:59:58;", .weekdays = "1;1;1;1;1;1;1;"},
          {.name = "早", .times = "00:00:02;", .weekdays = "1;1;1;1;1;1;1;"}});
    const QDate tuesday = kMonday.addDays(1);
    run(at(kMonday, "23:59:50.000"), at(tuesday, "00:00:05.000"));
    run(at(kMonday, "23:59:50.000"), at(tuesday, "00:00:05.000")); // set back ten seconds
    EXPECT_EQ(fired(), QStringList({"23:59:58 fire 1 primary", "00:00:02 fire 2 primary"}));

    edges.log.clear();
    run(at(tuesday, "23:59:00.000"), at(tuesday, "23:59:01.000"));
    tickAt(at(tuesday.addDays(1), "00:30:00.000")); // slept over midnight
    EXPECT_TRUE(fired().isEmpty());
    // The day left first, by its own timetable, then today.
    EXPECT_EQ(edges.log.filter("missed"),
              QStringList({"00:30:00 missed 12-15 23:59:58 晚", "00:30:00 missed 00:00:02 早"}));
}

TEST_F(SchedulerTest, ABellOneSecondAfterABellOrAfterALoadRings)
{
    load({{.times = "08:00:00;"}, {.times = "08:00:01;"}, {.times = "09:00:01;"}});
    run(at(kMonday, "07:59:58.000"), at(kMonday, "08:00:03.000"));
    EXPECT_EQ(fired(), QStringList({"08:00:00 fire 1 primary", "08:00:01 fire 2 primary"}));

    // A save in the editor reloads the table a second before a bell.
    run(at(kMonday, "08:59:50.000"), at(kMonday, "09:00:00.000"));
    scheduler->tableChanged();
    state.refreshPending = true;
    run(at(kMonday, "09:00:00.000"), at(kMonday, "09:00:03.000"));
    EXPECT_EQ(fired().last(), "09:00:01 fire 3 primary");
}

TEST_F(SchedulerTest, ANewDayIsFoundByItsDateHoweverLateTheTickComes)
{
    struct Case
    {
        const char* name;
        const char* lastTick; // on Monday
        const char* firstTick; // on Tuesday
    };
    const Case cases[] = {{"on time", "23:59:59.500", "00:00:00.000"},
                          {"after a stall", "23:59:58.000", "00:00:06.000"},
                          {"after ten hours", "21:00:00.000", "07:00:00.000"}};
    for (const Case& c : cases) {
        edges.log.clear();
        load({{.name = "早读", .times = "07:30:00;"}});
        state.signalLeadSeconds = 30;
        state.tempPlay = true; // a Saturday timetable rang on Monday
        state.tempPlayWeekday = 6;
        run(at(kMonday, "20:59:58.000"), at(kMonday, "21:00:00.500"));
        tickAt(at(kMonday, c.lastTick));
        const QDateTime first = at(kMonday.addDays(1), c.firstTick);
        run(first, first.addSecs(2));
        EXPECT_FALSE(state.tempPlay) << c.name;
        EXPECT_EQ(edges.log.filter("temporary play ended").size(), 1) << c.name;
        EXPECT_EQ(edges.log.filter("next 07:30:00 早读").size(), 1) << c.name;
        EXPECT_EQ(edges.log.filter("next 07:30:00 早读").first().left(8), first.toString("HH:mm:ss"))
            << c.name;
        EXPECT_TRUE(edges.log.filter("beep").isEmpty()) << c.name; // no tone at midnight
        run(at(kMonday.addDays(1), "07:29:00.000"), at(kMonday.addDays(1), "07:30:01.000"));
        EXPECT_EQ(edges.log.filter("beep"), QStringList{"07:29:30 beep"}) << c.name;
        EXPECT_EQ(fired(), QStringList{"07:30:00 fire 1 primary"}) << c.name;
    }
}

TEST_F(SchedulerTest, NoToneAtMidnightWhenTheDayIsDone)
{
    for (int lead : {0, 30}) {
        edges.log.clear();
        load({{.times = "08:00:00;", .weekdays = "1;0;0;0;0;0;0;"}}); // Sundays only
        state.signalLeadSeconds = lead;
        run(at(kMonday, "23:59:00.000"), at(kMonday.addDays(1), "00:01:00.000"));
        EXPECT_TRUE(edges.log.filter("beep").isEmpty()) << lead;
    }
}

// A stall longer than the catch-up (a stopped process, a frozen machine) still rings a bell due
// in its last few seconds, late; a bell due before that is listed as missed, never rung.
TEST_F(SchedulerTest, ALongStallRingsOnlyTheBellsOfItsLastSeconds)
{
    struct Case
    {
        const char* wakes; // the first tick after a stall from 07:59:55.0
        QStringList fired;
        QStringList missed;
    };
    const Case cases[] = {
        {"08:00:03.000", {"08:00:03 fire 1 primary"}, {}},
        {"08:00:05.400", {"08:00:05 fire 1 primary"}, {}},
        {"08:00:06.000", {}, {"08:00:06 missed 08:00:00 上课铃声"}},
        {"08:00:20.000", {}, {"08:00:20 missed 08:00:00 上课铃声"}},
    };
    for (int n = 0; n < 4; ++n) {
        const Case& c = cases[n];
        edges.log.clear();
        load({{.name = "上课铃声", .times = "08:00:00;"}});
        const QDate day = kMonday.addDays(n);
        run(at(day, "07:59:50.000"), at(day, "07:59:55.500"));
        tickAt(at(day, c.wakes));
        run(at(day, c.wakes).addMSecs(500), at(day, "08:00:30.000"));
        EXPECT_EQ(fired(), c.fired) << c.wakes;
        EXPECT_EQ(edges.log.filter("missed"), c.missed) << c.wakes;
    }
}

TEST_F(SchedulerTest, BellsSkippedByAJumpAreListedOnceAndNeverRungLate)
{
    load({{.name = "上课铃声", .times = "08:00:00;"},
          {.name = "下课铃声", .times = "08:45:00;"},
          {.name = "周日", .times = "08:10:00;", .weekdays = "1;0;0;0;0;0;0;"},
          {.name = "午间", .times = "12:00:00;"}});
    run(at(kMonday, "07:59:58.000"), at(kMonday, "08:00:01.000"));
    tickAt(at(kMonday, "09:00:00.000")); // the machine slept for an hour
    run(at(kMonday, "09:00:00.500"), at(kMonday, "09:00:05.000"));
    EXPECT_EQ(fired(), QStringList{"08:00:00 fire 1 primary"});
    EXPECT_EQ(edges.log.filter("missed"), QStringList{"09:00:00 missed 08:45:00 下课铃声"});
    EXPECT_EQ(edges.log.filter("next").last(), "09:00:00 next 12:00:00 午间");

    // Over midnight: the rest of the day it left, then today's from 00:00:00.
    tickAt(at(kMonday.addDays(1), "08:50:00.000"));
    EXPECT_EQ(edges.log.filter("missed").mid(1),
              QStringList({"08:50:00 missed 12-14 12:00:00 午间",
                           "08:50:00 missed 08:00:00 上课铃声, 08:45:00 下课铃声"}));
}
