#include "core/configuration.h"
#include "schedule/engine.h"
#include "schedule/panel_texts.h"
#include "schedule/quiet_edges.h"
#include "schedule/recording_edges.h"
#include "services/history/history_recorder.h"
#include "services/history/history_store.h"
#include "services/history/history_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

HistoryEvent event(const char* at, HistoryKind kind, int task = 1, int lateness = -1)
{
    return {QDateTime::fromString(QString::fromLatin1(at), "yyyy-MM-dd HH:mm:ss.zzz"),
            kind, task, QStringLiteral("上课铃声"), QStringLiteral("/home/铃声/上课.mp3"),
            QStringLiteral("春季作息表"), lateness, QString()};
}

// An engine on a fake clock whose events a history in `home` records.
struct RecordedEngine
{
    // The clock is set first: the recorder takes its start from it.
    RecordedEngine(const QString& home, const QDateTime& at)
        : clock([&at] {
              test::FakeClock c;
              c.time = at;
              return c;
          }()),
          engine(home, {clock, edges.sound, edges, edges}, weather), store(home),
          recorder(engine, store, clock)
    {
    }
    test::FakeClock clock;
    test::RecordingEdges edges;
    const bool weather = true;
    Engine engine;
    HistoryStore store;
    HistoryRecorder recorder;
};

} // namespace

TEST(HistoryStore, EventsAreWrittenOffTheCallersThreadAndReadBackByDay)
{
    QTemporaryDir home;
    const std::vector<HistoryEvent> monday{event("2026-12-14 08:00:00.000", HistoryKind::Rang, 1, 12),
                                           event("2026-12-14 08:00:00.000", HistoryKind::Failed),
                                           event("2026-12-14 23:59:59.999", HistoryKind::Missed)};
    {
        HistoryStore store(home.path());
        store.record(event("2026-12-13 23:59:59.000", HistoryKind::Finished)); // the day before
        for (const HistoryEvent& e : monday) {
            store.record(e);
        }
        store.record(event("2026-12-15 00:00:00.000", HistoryKind::Rang)); // the day after
        store.flush();
        EXPECT_EQ(readHistoryDay(home.path(), QDate(2026, 12, 14)), monday);
        store.record(event("2026-12-14 12:00:00.000", HistoryKind::PlayedNow));
    } // closing writes what is still queued
    EXPECT_EQ(readHistoryDay(home.path(), QDate(2026, 12, 14)).size(), 4u);
    EXPECT_TRUE(readHistoryDay(home.path(), QDate(2026, 12, 16)).empty());
    EXPECT_TRUE(readHistoryDay(home.path() + "/nowhere", QDate(2026, 12, 14)).empty());
}

TEST(HistoryStore, ADamagedDatabaseIsSetAsideAndANewOneWorks)
{
    QTemporaryDir home;
    QFile damaged(HistoryStore::databasePath(home.path()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, 'x'));
    damaged.close();
    {
        HistoryStore store(home.path());
        store.record(event("2026-12-14 08:00:00.000", HistoryKind::Rang, 1, 7));
    }
    const QStringList aside =
        QDir(home.path()).entryList({"播放记录.db.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(QFileInfo(home.filePath(aside[0])).size(), 8192);
    const auto read = readHistoryDay(home.path(), QDate(2026, 12, 14));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].latenessMs, 7);
}

// A history an older version wrote, without task identities, is read as it is and gains them.
TEST(HistoryStore, AHistoryWithoutTaskIdentitiesIsReadAndGainsThem)
{
    QTemporaryDir home;
    {
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "older version");
        old.setDatabaseName(HistoryStore::databasePath(home.path()));
        ASSERT_TRUE(old.open());
        QSqlQuery query(old);
        ASSERT_TRUE(query.exec("CREATE TABLE events (id INTEGER PRIMARY KEY, at TEXT NOT NULL, "
                               "kind TEXT NOT NULL, task INTEGER, task_name TEXT, item TEXT, "
                               "timetable TEXT, lateness_ms INTEGER, reason TEXT)"));
        ASSERT_TRUE(query.exec("INSERT INTO events (at, kind, task, task_name, item, timetable, "
                               "lateness_ms, reason) VALUES ('2026-12-14 07:30:00.000', 'rang', 1, "
                               "'早读', '', '春季作息表', 9, '')"));
        old.close();
    }
    QSqlDatabase::removeDatabase("older version");
    ASSERT_EQ(readHistoryDay(home.path(), QDate(2026, 12, 14)).size(), 1u);

    HistoryEvent rang = event("2026-12-14 08:00:00.000", HistoryKind::Rang, 2, 12);
    rang.taskId = QStringLiteral("9f3c2a7b1e0d4c58");
    {
        HistoryStore store(home.path());
        store.record(rang);
    }
    const auto read = readHistoryDay(home.path(), QDate(2026, 12, 14));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].taskId, QString());
    EXPECT_EQ(read[1], rang);
}

// At start, today's bells between the last sign of an earlier run and now were missed because
// the program was not running; a first run ever, one that ended with scheduling switched off,
// or a day off by the calendar missed nothing.
TEST(HistoryRecorder, BellsDueWhileTheProgramWasNotRunningAreMissedAtStart)
{
    struct Case
    {
        const char* name;
        std::optional<HistoryKind> lastBefore; // at 08:00 of the same day; none = a first run
        QStringList missed;
        bool holiday = false; // the calendar gives the day off
        // When the earlier run was last alive: later than its last event when its history
        // could not be written.
        const char* aliveAt = "08:00:00";
    };
    const Case cases[] = {
        {"after a crash", HistoryKind::Rang, {"09:00:00"}},
        {"a first run", std::nullopt, {}},
        {"scheduling was off", HistoryKind::SchedulingStopped, {}},
        {"a holiday", HistoryKind::Rang, {}, true},
        {"its history could not be written", HistoryKind::Rang, {}, false, "09:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        if (c.lastBefore) {
            {
                HistoryStore earlier(home.path());
                earlier.record(event("2026-12-14 08:00:00.000", *c.lastBefore));
            }
            QFile alive(HistoryStore::databasePath(home.path()) + ".alive");
            ASSERT_TRUE(alive.open(QIODevice::ReadWrite));
            alive.setFileTime(QDateTime(QDate(2026, 12, 14), QTime::fromString(c.aliveAt)),
                              QFileDevice::FileModificationTime);
        }
        RecordedEngine started(home.path(), QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0, 300)));
        const test::FakeClock& clock = started.clock;
        Engine& engine = started.engine;
        HistoryStore& store = started.store;
        HistoryRecorder& recorder = started.recorder;
        QStringList shown;
        QObject::connect(&recorder, &HistoryRecorder::missedWhileNotRunning,
                         [&](const QList<MissedBell>& bells) {
                             shown.append(missedWhileNotRunningText(bells));
                         });
        if (c.holiday) {
            CalendarEntry off;
            off.first = off.last = clock.time.date();
            engine.setCalendar(DayCalendar({off}, {}));
        }
        LoadedTimetable loaded;
        loaded.fileExists = true;
        const QString everyDay = QStringLiteral("1;1;1;1;1;1;1;");
        // Before the last event, while not running, the start's own second, still to come.
        loaded.table = test::tableOf({{.times = "07:00:00;", .weekdays = everyDay},
                                      {.times = "09:00:00;", .weekdays = everyDay},
                                      {.times = "10:00:00;", .weekdays = everyDay},
                                      {.times = "11:00:00;", .weekdays = everyDay}});
        engine.applyTimetable(loaded);
        store.flush();
        QStringList missed;
        for (const HistoryEvent& e : readHistoryDay(home.path(), QDate(2026, 12, 14))) {
            if (e.kind == HistoryKind::Missed) {
                missed.append(e.at.toString("HH:mm:ss"));
                EXPECT_EQ(e.task, 2);
                EXPECT_EQ(e.reason, QStringLiteral("程序未运行"));
            }
        }
        EXPECT_EQ(missed, c.missed);
        // Shown once, as the balloon says it.
        EXPECT_EQ(shown, c.missed.isEmpty() ? QStringList()
                                            : QStringList{"程序未运行时错过 1 个铃声：09:00:00 任务"});
    }
}

// A day off by the calendar is one event of the day with the holiday's name, however often the
// panel shows it again; a weekday off records nothing.
TEST(HistoryRecorder, ADayOffIsRecordedOnceWithItsName)
{
    QTemporaryDir home;
    test::FakeClock clock;
    clock.time = QDateTime(QDate(2025, 10, 1), QTime(7, 0));
    QuietEdges quiet;
    const bool weather = true;
    Engine engine(home.path(), {clock, quiet.sound, quiet, quiet}, weather);
    HistoryStore store(home.path());
    HistoryRecorder recorder(engine, store, clock);

    LoadedConfiguration config;
    CalendarEntry holiday;
    holiday.first = QDate(2025, 10, 1);
    holiday.last = QDate(2025, 10, 8);
    holiday.name = QStringLiteral("国庆节");
    config.calendar = DayCalendar({holiday}, {});
    config.timetable.name = QStringLiteral("春季作息表");
    config.timetable.fileExists = true;
    config.timetable.table = test::tableOf({test::RecordFields{}});
    engine.applyConfiguration(config);
    const auto tickFor = [&](int ticks) {
        for (int tick = 0; tick < ticks; ++tick) {
            clock.time = clock.time.addMSecs(500);
            engine.tick();
        }
    };
    tickFor(10);
    engine.setCalendar(config.calendar); // as after an edit in the calendar window
    tickFor(10);
    clock.time = QDateTime(QDate(2025, 10, 4), QTime(7, 0)); // a Saturday of the holiday
    engine.tick();
    store.flush();

    std::vector<HistoryEvent> dayOff;
    for (const HistoryEvent& e : readHistoryDay(home.path(), QDate(2025, 10, 1))) {
        if (e.kind == HistoryKind::DayOff) {
            dayOff.push_back(e);
        }
    }
    ASSERT_EQ(dayOff.size(), 1u);
    EXPECT_EQ(dayOff[0].reason, QStringLiteral("国庆节"));
    EXPECT_EQ(dayOff[0].timetable, QStringLiteral("春季作息表"));
    EXPECT_FALSE(isProblem(HistoryKind::DayOff));
}

// A history that cannot be written keeps its events, says so once, shows them in the day read
// from the store, and writes them when it can again (here: the file removed and a folder in its
// way, then the folder gone).
TEST(HistoryStore, EventsThatCannotBeWrittenAreKeptToldAndWrittenLater)
{
    QTemporaryDir home;
    HistoryStore store(home.path());
    QSignalSpy failed(&store, &HistoryStore::writeFailed);
    QSignalSpy recovered(&store, &HistoryStore::writeRecovered);
    store.record(event("2026-12-14 08:00:00.000", HistoryKind::Rang));
    store.flush();
    const QString db = HistoryStore::databasePath(home.path());
    for (const QString& file : {db, db + "-wal", db + "-shm"}) {
        QFile::remove(file);
    }
    ASSERT_TRUE(QDir().mkdir(db));
    store.record(event("2026-12-14 09:00:00.000", HistoryKind::Rang));
    store.flush();
    ASSERT_TRUE(failed.wait(3000) || failed.size() == 1);
    EXPECT_EQ(failed.size(), 1);
    const auto waiting = store.readDay(QDate(2026, 12, 14));
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].at.time(), QTime(9, 0));

    ASSERT_TRUE(QDir().rmdir(db));
    ASSERT_TRUE(recovered.wait(HistoryWriter::kRetryMs + 5000));
    EXPECT_EQ(failed.size(), 1); // told once
    const auto written = readHistoryDay(home.path(), QDate(2026, 12, 14));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].at.time(), QTime(9, 0));
}

// Without Qt's SQLite driver (its package not installed) writing and reading both say that,
// rather than calling the history damaged or reading back an empty day. Run in a child process:
// a driver once loaded stays loaded.
TEST(HistoryStoreDeathTest, WithoutTheSqliteDriverWritingAndReadingSaySo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir home;
    QTemporaryDir noPlugins;
    EXPECT_EXIT(
        {
            QCoreApplication::setLibraryPaths({noPlugins.path()});
            QString readError;
            readHistoryDay(home.path(), QDate(2026, 12, 14), &readError);
            HistoryStore store(home.path());
            QSignalSpy failed(&store, &HistoryStore::writeFailed);
            store.record(event("2026-12-14 08:00:00.000", HistoryKind::Rang));
            store.flush();
            const bool told = failed.wait(3000) || !failed.isEmpty();
            std::fprintf(stderr, "read: %s; written: %s\n", qPrintable(readError),
                         told ? qPrintable(failed[0][0].toString()) : "no word");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "read: 没有 SQLite 驱动，无法记录播放记录; written: 没有 SQLite 驱动，无法记录播放记录");
}

TEST(HistoryStore, ADaysSummaryCountsABellOvertakenInAStallAsMissed)
{
    HistoryEvent overtaken = event("2026-12-14 08:00:00.000", HistoryKind::Skipped);
    overtaken.reason = SkipReason{SkipReason::Kind::Overtaken, {}, 8 * 3600 + 2}.text();
    HistoryEvent sameSecond = event("2026-12-14 08:00:02.000", HistoryKind::Skipped);
    sameSecond.reason = QStringLiteral("与任务“上课铃声”在同一秒");
    HistoryEvent rang = event("2026-12-14 08:00:02.000", HistoryKind::Rang);
    rang.latenessMs = 1500;
    EXPECT_EQ(daySummary(QStringLiteral("今天"), {overtaken, sameSecond, rang}),
              QStringLiteral("今天：响铃 1 次，最晚 1500 毫秒，错过 1，失败 0"));
}

// A school with zones reads each zone's bells in the summary, and the zone comes back from the
// history file with each event.
TEST(HistoryStore, ZonesAreKeptWithTheirEventsAndCountedInTheSummary)
{
    QTemporaryDir home;
    std::vector<HistoryEvent> day;
    for (const auto& [zone, kind] : {std::pair{"高一", HistoryKind::Rang},
                                     std::pair{"操场", HistoryKind::Rang},
                                     std::pair{"高一", HistoryKind::Rang},
                                     std::pair{"操场", HistoryKind::Failed}}) {
        day.push_back(event("2026-12-14 09:00:00.000", kind));
        day.back().zone = QString::fromUtf8(zone);
    }
    {
        HistoryStore store(home.path());
        for (const HistoryEvent& e : day) {
            store.record(e);
        }
        store.flush();
    }
    const std::vector<HistoryEvent> read = readHistoryDay(home.path(), QDate(2026, 12, 14));
    ASSERT_EQ(read.size(), day.size());
    EXPECT_EQ(read[3].zone, "操场");
    EXPECT_EQ(daySummary(QStringLiteral("今天"), read),
              QStringLiteral("今天：响铃 3 次，最晚 0 毫秒，错过 0，失败 1"
                             "（高一 响铃 2 次，失败 0；操场 响铃 1 次，失败 1）"));
}

// A bell whose chosen output was gone rang on the default one: the panel is told at once, and
// the history's "rang" says on which output it was heard.
TEST(HistoryRecorder, ABellHeardOnTheDefaultOutputInsteadOfTheChosenOneSaysSo)
{
    QTemporaryDir home;
    RecordedEngine started(home.path(), QDateTime(QDate(2026, 12, 14), QTime(8, 59, 59)));
    test::FakeClock& clock = started.clock;
    Engine& engine = started.engine;
    LoadedConfiguration config;
    config.timetable.name = QStringLiteral("春季作息表");
    config.timetable.fileExists = true;
    config.timetable.table = test::tableOf(
        {{.name = QStringLiteral("上课铃声"), .times = QStringLiteral("09:00:00;"),
          .weekdays = QStringLiteral("1;1;1;1;1;1;1;")}});
    engine.applyConfiguration(config);
    QStringList notices;
    QObject::connect(&engine, &Engine::notice, [&](const QString& text) { notices.append(text); });
    clock.time = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
    engine.tick();
    started.edges.loseOutput(QStringLiteral("USB 扩音机"));
    clock.time = clock.time.addMSecs(60);
    started.edges.progress(PlaybackProgress::FirstSound);
    started.store.flush();

    EXPECT_TRUE(notices.contains("声音输出“USB 扩音机”不可用，已改用默认输出"));
    const auto day = readHistoryDay(home.path(), clock.time.date());
    const auto rang = std::find_if(day.begin(), day.end(),
                                   [](const HistoryEvent& e) { return e.kind == HistoryKind::Rang; });
    ASSERT_NE(rang, day.end());
    EXPECT_EQ(rang->latenessMs, 60);
    EXPECT_EQ(rang->reason, QStringLiteral("声音输出“USB 扩音机”不可用，已改用默认输出"));
}
