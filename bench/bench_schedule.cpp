// Figures for the engine: one scheduler tick over a large table, and PlayTask of a big folder.
#include "big_table.h"
#include "core/school_calendar.h"
#include "core/task.h"
#include "core/timetable_parser.h"
#include "schedule/clock.h"
#include "schedule/quiet_edges.h"
#include "schedule/scheduler_state.h"
#include "schedule/scheduler_tick.h"
#include "schedule/status_model.h"
#include "schedule/task_playback.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace quorlin;

class SteppingClock : public Clock
{
public:
    mutable QDateTime time{QDate(2026, 12, 14), QTime(6, 0)};
    QDateTime now() const override { return time; }
};

// Keeps the playlist it is given; draws and plays nothing.
class Quiet : public QuietEdges, public TaskStarter
{
public:
    QStringList playlist;
    void setPlaylist(const QStringList& items, int) override { playlist = items; }
    void PlayTask(int, bool) override {}
};

// A tick over 500 tasks × 36 times. refresh=1 also recomputes the next task on every tick,
// the most a tick can ever do.
void SchedulerTickLargeTable(benchmark::State& state)
{
    const TaskTable table = bigTable();
    SteppingClock clock;
    Quiet quiet;
    SchedulerState s;
    PlaybackSession session;
    const bool weather = true;
    const DayCalendar calendar;
    StatusModel status;
    Scheduler scheduler(table, calendar, s, session, weather,
                        {clock, status, quiet, quiet.sound, quiet, quiet, quiet});
    scheduler.tableChanged();
    s.running = true;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            s.refreshPending = true;
            s.refreshDelay = 5;
        }
        clock.time = clock.time.addMSecs(500);
        scheduler.SchedulerTick();
    }
}
BENCHMARK(SchedulerTickLargeTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// PlayTask of a limited task whose folder holds 2,000 MP3 files, up to the request to play.
void PlayTaskBigFolder(benchmark::State& state)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath("音乐");
    for (int i = 0; i < 2000; ++i) {
        QFile(home.filePath(QStringLiteral("音乐/%1.mp3").arg(i))).open(QIODevice::WriteOnly);
    }
    const TaskTable table{ParseTimetable(
        QStringLiteral("<start 1>\r\n循环=1\r\n时长=1800\r\n天气=0\r\n星期=1;1;1;1;1;1;1;\r\n"
                       "时间=12:00:00;\r\n名称=午间\r\n路径=<path>\\音乐\\<pathend>随机<mode>\r\n"
                       "路径2=\r\n<End>\r\n"))};
    Quiet quiet;
    SchedulerState s;
    PlaybackSession session;
    StatusModel status;
    TaskPlayback playback(home.path(), table, s, session, {quiet.sound, status, quiet},
                          *QRandomGenerator::global());
    for (auto _ : state) {
        playback.play(1, false, SoundSource::Bell, {});
    }
    if (quiet.playlist.size() != 2000) {
        state.SkipWithError("the folder was not queued whole");
    }
}
BENCHMARK(PlayTaskBigFolder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
