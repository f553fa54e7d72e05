#include "core/configuration.h"
#include "recording_edges.h"
#include "schedule/engine.h"
#include "schedule/panel_texts.h"
#include "schedule/scheduler_state.h"
#include "schedule/task_playback.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;
using namespace quorlin::test;

namespace {

QString item(const QString& path, const char* mode = "顺序")
{
    return "<path>" + path + "<pathend>" + QString::fromUtf8(mode) + "<mode>";
}

} // namespace

class PlaybackTest : public ::testing::Test
{
protected:
    QTemporaryDir home;
    RecordingEdges edges;
    TaskTable table;
    SchedulerState state;
    PlaybackSession session;
    QRandomGenerator random{42};
    TaskPlayback playback{home.path(), table, state, session, {edges.sound, edges.status, edges}, random};

    void touch(const QString& relative)
    {
        QDir(home.path()).mkpath(QFileInfo(relative).path());
        QFile file(home.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString path(const QString& relative) const { return home.filePath(relative); }
};

TEST_F(PlaybackTest, OrderedItemsFirstThenShuffledOnes)
{
    for (const char* name : {"A.mp3", "B.mp3", "D.mp3", "E.mp3"}) {
        touch(name);
    }
    const QString list =
        item("\\A.mp3") + item("\\B.mp3", "随机") + item("\\D.mp3") + item("\\E.mp3", "其它");
    QSet<QString> tails;
    for (int i = 0; i < 20; ++i) {
        const QStringList queue = playback.buildQueue(list);
        ASSERT_EQ(queue.mid(0, 2), QStringList({path("A.mp3"), path("D.mp3")}));
        tails.insert(queue.mid(2).join(','));
    }
    EXPECT_EQ(tails, QSet<QString>({path("B.mp3") + ',' + path("E.mp3"),
                                    path("E.mp3") + ',' + path("B.mp3")}));
}

TEST_F(PlaybackTest, FoldersGiveTheirMp3FilesInNameOrder)
{
    for (const char* name :
         {"铃声/b.MP3", "铃声/a.mp3", "铃声/c.Mp3", "铃声/d.wav", "铃声/sub/e.mp3", "音乐/x.mp3"}) {
        touch(name);
    }
    EXPECT_EQ(playback.buildQueue(item("\\铃声\\") + item(path("音乐") + "/") + item("\\无\\")),
              QStringList({path("铃声/a.mp3"), path("铃声/b.MP3"), path("铃声/c.Mp3"),
                           path("音乐/x.mp3")}));
}

TEST_F(PlaybackTest, PassesLimitAndEmptyLists)
{
    touch("A.mp3");
    touch("B.mp3");
    const QString ab = item("\\A.mp3") + item("\\B.mp3");
    table = tableOf({{.paths = ab, .loops = 3},
                     {.paths = ab, .limit = 600},
                     {.paths = ab, .loops = 0},
                     {.paths = ab}});

    playback.play(1, false, SoundSource::Bell, {});
    const QString a = path("A.mp3");
    const QString b = path("B.mp3");
    EXPECT_EQ(edges.playlist, QStringList({a, b, a, b, a, b}));
    EXPECT_TRUE(session.limits.empty());

    const RequestId limited = playback.play(2, false, SoundSource::Bell, {});
    EXPECT_TRUE(edges.untilStopped);
    EXPECT_EQ(edges.playlist, QStringList({a, b}));
    ASSERT_EQ(session.limits.size(), 1u);
    EXPECT_EQ(session.limits.front().request, limited);
    EXPECT_EQ(session.limits.front().totalTicks, 1200);

    EXPECT_EQ(playback.play(3, false, SoundSource::Bell, {}), 0u); // loop count 0 plays nothing

    // No rain list: the player stops and nothing plays, silently.
    edges.log.clear();
    playback.play(4, true, SoundSource::Bell, {});
    EXPECT_EQ(edges.log, QStringList{"stop"});
}

TEST_F(PlaybackTest, MissingFilesAreReportedAndStillQueued)
{
    touch("A.mp3");
    table = tableOf({{.paths = item("\\A.mp3") + item("D:\\x.mp3")}});
    edges.row = 1;
    playback.play(1, false, SoundSource::Bell, {});
    EXPECT_EQ(
        edges.log,
        QStringList({"balloon 您要播放的文件：\r\nD:\\x.mp3\r\n\r\n不存在，请检查设置",
                     "grey 1", "play " + path("A.mp3") + ",D:\\x.mp3"}));
}

TEST_F(PlaybackTest, PlayStateTexts)
{
    constexpr int kRequestEnded = -1; // not a player state: the router told the end
    struct Case
    {
        int state;
        int nextTaskTime;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {2, 0, "", "播放暂停"},
        {kRequestEnded, 100, "", "播放结束"},
        {kRequestEnded, 0, "", "今天任务已全部完成"},
        {3, 0, "上课.mp3", "正在播放:上课.mp3"},
        {3, 0, "一二三四五六七八九十", "正在播放:一二三四五六七八九十"}, // 20 bytes
        {3, 0, "0123456789一二三四五六七八九十", "正在播放:...一二三四五六七八九十"},
        {3, 0, "0123456789a一二三四五六七八九十", "正在播放:...一二三四五六七八九十"},
        {3, 0, "012345678一二三四五六七八九十a", "正在播放:...一二三四五六七八九十a"}, // 21 bytes
        // An item's end (a looped bell between its passes) and other states leave the line.
        {8, 0, "", "正在播放:...一二三四五六七八九十a"},
        {1, 0, "", "正在播放:...一二三四五六七八九十a"},
        {5, 0, "", "正在播放:...一二三四五六七八九十a"},
    };
    table = tableOf({{.paths = item("\\A.mp3")}});
    const RequestId request = playback.play(1, false, SoundSource::Bell, {});
    for (const Case& c : cases) {
        state.nextTaskTime = c.nextTaskTime;
        edges.mediaName = QString::fromUtf8(c.name);
        if (c.state == kRequestEnded) {
            playback.onRequestEnded();
        } else {
            playback.OnPlayStateChange(request, c.state);
        }
        EXPECT_EQ(edges.status.lineText(), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(PanelTexts, NextTaskContentFitsEightBytes)
{
    struct Case
    {
        const char* content;
        const char* shown;
    };
    const Case cases[] = {{"上课铃", "上课铃"},
                          {"一二三四五", "一二三四"},
                          {"a一二三四五", "a一二三"},
                          {"abcdefghij", "abcdefgh"},
                          {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(nextTaskContentCut(QString::fromUtf8(c.content)), QString::fromUtf8(c.shown));
    }
}

class EngineTest : public ::testing::Test
{
protected:
    FakeClock clock;
    RecordingEdges edges;
    bool weather = true;
    Engine engine{"/nowhere", {clock, edges.sound, edges, edges}, weather};

    void SetUp() override
    {
        edges.watch(engine.status());
        QObject::connect(&engine, &Engine::tableChanged, [this] { edges.say("table"); });
        QObject::connect(&engine, &Engine::runningChanged,
                         [this](bool on) { edges.say(QStringLiteral("running %1").arg(on)); });
        QObject::connect(&engine, &Engine::playFailed,
                         [this](int task, const QString& item, const QString& why) {
                             edges.say(QStringLiteral("failed %1 ").arg(task) + item + ": " + why);
                         });
    }

    static LoadedTimetable loaded(bool exists, const QList<RecordFields>& records)
    {
        LoadedTimetable t;
        t.fileExists = exists;
        t.table = tableOf(records);
        return t;
    }
};

TEST_F(EngineTest, TimetableLoad)
{
    engine.applyTimetable(loaded(true, {{.name = "甲"}, {.name = "乙"}, {.name = "丙"}}));
    EXPECT_EQ(edges.log, QStringList({"table", "running 1", "runstate 1"}));
    EXPECT_TRUE(engine.state().running);
    EXPECT_TRUE(engine.state().refreshPending);
    ASSERT_EQ(engine.table().size(), 3);
    EXPECT_EQ(engine.table().task(3).name, u"丙");

    // A missing file empties the table but leaves `running` as it was.
    edges.log.clear();
    engine.applyTimetable(loaded(false, {}));
    EXPECT_EQ(edges.log, QStringList{"table"}); // nothing rang: nothing is stopped
    EXPECT_TRUE(engine.state().running);
    EXPECT_TRUE(engine.table().empty());

    edges.log.clear();
    engine.applyTimetable(loaded(true, {}));
    EXPECT_EQ(edges.log.mid(1), QStringList({"running 0", "runstate 0"}));
    EXPECT_FALSE(engine.state().running);
}

// Scheduling is told as changed only when it changes; an edit from outside keeps what the
// caretaker chose, except that a table that was or becomes empty decides by itself.
TEST_F(EngineTest, AnEditFromOutsideKeepsTheCaretakersChoiceUnlessATableIsEmpty)
{
    using Source = Engine::TableSource;
    struct Case
    {
        const char* name;
        bool tasksBefore;
        bool stoppedBefore; // by the run button
        bool tasksAfter;
        Source source;
        bool runningAfter;
        QStringList told;
    };
    const Case cases[] = {
        {"stopped, edited", true, true, true, Source::OutsideEdit, false, {}},
        {"running, edited", true, false, true, Source::OutsideEdit, true, {}},
        {"empty, filled from outside", false, false, true, Source::OutsideEdit, true, {"running 1"}},
        {"running, emptied from outside", true, false, false, Source::OutsideEdit, false,
         {"running 0"}},
        {"stopped, saved by the program", true, true, true, Source::Load, true, {"running 1"}},
        {"running, loaded again", true, false, true, Source::Load, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.applyTimetable(loaded(true, c.tasksBefore ? QList<RecordFields>{{.name = "甲"}}
                                                         : QList<RecordFields>{}));
        if (c.stoppedBefore) {
            engine.setRunning(false);
        }
        edges.log.clear();
        engine.applyTimetable(loaded(true, c.tasksAfter ? QList<RecordFields>{{.name = "乙"}}
                                                        : QList<RecordFields>{}),
                              c.source);
        EXPECT_EQ(engine.state().running, c.runningAfter);
        EXPECT_EQ(edges.log.filter(QRegularExpression("^running ")), c.told);
    }
}

TEST_F(EngineTest, PlayerStatesAndFailuresReachThePanelAndTheSignals)
{
    QList<int> states;
    QObject::connect(&engine, &Engine::playStateChanged, [&](int state) { states.append(state); });
    edges.mediaName = "上课.mp3";
    edges.playState(kPlaying);
    edges.failPlaying("/home/铃声/坏.mp3", "unrecognized file format");
    EXPECT_EQ(edges.log, QStringList({"playstate 正在播放:上课.mp3",
                                      "failed 0 /home/铃声/坏.mp3: unrecognized file format"}));
    EXPECT_EQ(states, QList<int>{kPlaying});
}

TEST_F(EngineTest, CommandsChangeTheStateTheTickReads)
{
    engine.applyTimetable(loaded(true, {{.name = "周六", .times = "09:00:00;",
                                         .weekdays = "0;0;0;0;0;0;1;"}}));
    clock.time = QDateTime(QDate(2026, 12, 16), QTime(8, 0)); // a Wednesday
    engine.setTemporaryWeekday(6);
    engine.setTemporaryPlay(true);
    EXPECT_EQ(engine.state().nextTaskTime, 8 * 3600 + 60);
    engine.setTimedShutdown(22 * 3600, true);
    engine.setSignalLead(30);
    EXPECT_TRUE(engine.state().shutdownOn);
    EXPECT_EQ(engine.state().signalLeadSeconds, 30);

    QStringList fired;
    QObject::connect(&engine, &Engine::taskFired, [&](int task, int second, const QDateTime& at) {
        fired.append(QStringLiteral("%1 %2 %3").arg(task).arg(second).arg(at.toString("HH:mm:ss.zzz")));
    });
    for (clock.time = clock.time.addSecs(3595); clock.time.time() < QTime(9, 0, 2);
         clock.time = clock.time.addMSecs(500)) {
        engine.tick();
    }
    EXPECT_EQ(fired, QStringList{"1 32400 09:00:00.000"});

    // Stopping scheduling fires nothing; the day off returns when temporary play ends.
    edges.log.clear();
    engine.setRunning(false);
    engine.setTemporaryPlay(false);
    EXPECT_EQ(edges.log, QStringList({"running 0", "runstate 0", "clearline", "playstate 播放结束", "stop",
                                     "holiday"}));
}

TEST_F(EngineTest, StartingAgainAfterABellPassedShowsTheNextOne)
{
    engine.applyTimetable(loaded(true, {{.name = "一", .times = "09:00:00;", .weekdays = "1;1;1;1;1;1;1;"},
                                        {.name = "二", .times = "10:00:00;", .weekdays = "1;1;1;1;1;1;1;"}}));
    const auto tickUntil = [&](const char* time) {
        for (; clock.time.time() < QTime::fromString(time, "HH:mm:ss");
             clock.time = clock.time.addMSecs(500)) {
            engine.tick();
        }
    };
    clock.time = QDateTime(QDate(2026, 12, 14), QTime(8, 59, 50));
    tickUntil("08:59:55");
    engine.setRunning(false);
    tickUntil("09:30:00");
    edges.log.clear();
    engine.setRunning(true);
    tickUntil("09:30:03");
    EXPECT_EQ(edges.log.filter("next"), QStringList{"next 10:00:00 二"});
}

// What the history is told of each bell: its lateness at the first sound (not at the firing),
// and how it ended — played through, or stopped by whom.
TEST_F(EngineTest, EachBellIsFollowedFromItsFirstSoundToItsEnd)
{
    engine.applyTimetable(loaded(true, {{.name = "一", .times = "09:00:00;", .weekdays = "1;1;1;1;1;1;1;"},
                                        {.name = "二", .times = "09:00:10;", .weekdays = "1;1;1;1;1;1;1;", .limit = 3},
                                        {.name = "三", .times = "09:00:20;", .weekdays = "1;1;1;1;1;1;1;"}}));
    QStringList told;
    QObject::connect(&engine, &Engine::bellRang, [&](int task, const QDateTime& due, int late) {
        told.append(QStringLiteral("rang %1 %2 %3").arg(task).arg(due.toString("HH:mm:ss")).arg(late));
    });
    QObject::connect(&engine, &Engine::ringEnded, [&](int task, const QString& by) {
        told.append(QStringLiteral("ended %1 %2").arg(task).arg(by));
    });
    const auto tickUntil = [&](QTime until) {
        for (; clock.time.time() < until; clock.time = clock.time.addMSecs(500)) {
            engine.tick();
        }
    };
    clock.time = QDateTime(QDate(2026, 12, 14), QTime(8, 59, 58));
    tickUntil(QTime(9, 0, 0, 500));
    clock.time = clock.time.addMSecs(35);
    edges.progress(PlaybackProgress::FirstSound);
    edges.progress(PlaybackProgress::FirstSound); // told once
    edges.progress(PlaybackProgress::PlayedThrough);

    tickUntil(QTime(9, 0, 10, 500)); // task 2 sounds, then its limit stops it
    edges.progress(PlaybackProgress::FirstSound);
    tickUntil(QTime(9, 0, 15));

    tickUntil(QTime(9, 0, 20, 500)); // task 3 is stopped by the stop button
    edges.progress(PlaybackProgress::FirstSound);
    engine.stopPlaying();

    engine.playNow(1, SoundSource::PlayNow); // by hand: no lateness; a bell firing meanwhile would stop it, so does the song desk
    edges.progress(PlaybackProgress::FirstSound);
    edges.sound.stopAll(replacedBy(SoundSource::SongDesk), SoundSource::SongDesk); // the song desk stops it

    engine.playNow(2, SoundSource::PlayNow); // never sounded (all its files failed): no "finished"
    edges.progress(PlaybackProgress::PlayedThrough);
    engine.playNow(3, SoundSource::PlayNow);
    engine.stopAtExit();

    EXPECT_EQ(told, QStringList({"rang 1 09:00:00 535", "ended 1 ",
                                 "rang 2 09:00:10 535", "ended 2 播放时长已到",
                                 "rang 3 09:00:20 535", "ended 3 停止按钮",
                                 "ended 1 手动停止或点播", "ended 3 程序退出"}));
}

// A reload stops the bell playing only when its own task changed or went; the same tasks again
// change nothing at all.
TEST_F(EngineTest, AReloadKeepsABellWhoseTaskItDidNotChange)
{
    const QList<RecordFields> tasks{{.name = "一"}, {.name = "二"}};
    engine.applyTimetable(loaded(true, tasks));
    QStringList ended;
    QObject::connect(&engine, &Engine::ringEnded,
                     [&](int task, const QString& by) { ended.append(QString::number(task) + by); });
    engine.playNow(2, SoundSource::PlayNow);
    edges.progress(PlaybackProgress::FirstSound);
    const RequestId request = edges.sound.current();

    edges.log.clear();
    EXPECT_FALSE(engine.applyTimetable(loaded(true, tasks)));
    EXPECT_TRUE(edges.log.isEmpty()) << edges.log.join(", ").toStdString();

    // Another task added before it: the bell plays on as task 3.
    EXPECT_TRUE(engine.applyTimetable(loaded(true, {{.name = "零"}, {.name = "一"}, {.name = "二"}})));
    EXPECT_FALSE(edges.log.contains("stop"));
    EXPECT_EQ(engine.ringingTask(), 3);
    EXPECT_EQ(edges.sound.current(), request); // the same request, followed under its new number
    EXPECT_TRUE(ended.isEmpty());

    // Its own task edited: it stops.
    EXPECT_TRUE(engine.applyTimetable(loaded(true, {{.name = "零"}, {.name = "一"}, {.name = "二改"}})));
    EXPECT_TRUE(edges.log.contains("stop"));
    EXPECT_EQ(ended, QStringList{"3作息表重新载入"});
}

// Half seconds count while a play limit runs and while the next task is being found; otherwise
// a tick at each whole second is enough.
TEST_F(EngineTest, HalfSecondsCountOnlyWhileALimitOrARefreshRuns)
{
    engine.applyTimetable(loaded(true, {{.name = "一", .times = "09:00:00;", .weekdays = "1;1;1;1;1;1;1;", .limit = 3}}));
    QStringList counts; // at each whole second from 08:59:58
    for (clock.time = QDateTime(QDate(2026, 12, 14), QTime(8, 59, 50));
         clock.time.time() <= QTime(9, 0, 6); clock.time = clock.time.addMSecs(500)) {
        engine.tick();
        if (clock.time.time() >= QTime(8, 59, 58) && clock.time.time().msec() == 0) {
            counts.append(engine.countsHalfSeconds() ? "yes" : "no");
        }
    }
    // From the firing at 09:00:00 until its three-second limit (counted from the firing's own
    // tick) and the refresh after it are over.
    EXPECT_EQ(counts, QStringList({"no", "no", "yes", "yes", "yes", "no", "no", "no", "no"}));
}

// The next bell's playlist is prepared two seconds ahead and is exactly what plays at its
// second; an edit arms the new next bell, a day off arms nothing.
TEST_F(EngineTest, TheNextBellIsArmedAheadAndPlaysWhatWasArmed)
{
    const QString everyDay = QStringLiteral("1;1;1;1;1;1;1;");
    engine.applyTimetable(loaded(true, {{.name = "一", .times = "09:00:00;", .weekdays = everyDay},
                                        {.name = "二", .times = "09:00:30;", .weekdays = everyDay,
                                         .paths = "<path>\\b.mp3<pathend>顺序<mode>", .loops = 2}}));
    const auto tickUntil = [&](QTime until) {
        for (; clock.time.time() < until; clock.time = clock.time.addMSecs(500)) {
            engine.tick();
        }
    };
    const auto said = [&](const QString& prefix) { return edges.log.filter(QRegularExpression("^" + prefix)); };
    QStringList armed; // what the half-second timer is told to meet exactly
    QObject::connect(&engine, &Engine::bellArmed, [&](const QDateTime& second) {
        armed.append(second.isValid() ? second.toString("HH:mm:ss") : "none");
    });
    clock.time = QDateTime(QDate(2026, 12, 14), QTime(8, 59, 50));
    tickUntil(QTime(8, 59, 57, 500));
    EXPECT_TRUE(said("prepare").isEmpty());
    tickUntil(QTime(8, 59, 58, 500)); // two seconds ahead
    EXPECT_EQ(said("prepare"), QStringList{"prepare /nowhere/a.mp3 x1"});
    edges.log.clear();
    tickUntil(QTime(9, 0, 0, 500));
    // Played at once: the player swaps in what it holds ready, with no stop first to wait for.
    EXPECT_EQ(said("prepare|stop|play"), QStringList({"play /nowhere/a.mp3"}));

    // Edited before the next bell: the new next bell is armed, the old one dropped.
    tickUntil(QTime(9, 0, 28, 500));
    EXPECT_EQ(said("prepare"), QStringList{"prepare /nowhere/b.mp3 x2"});
    edges.log.clear();
    engine.applyTimetable(loaded(true, {{.name = "三", .times = "09:00:40;", .weekdays = everyDay,
                                         .paths = "<path>\\c.mp3<pathend>顺序<mode>"}}));
    EXPECT_EQ(said("drop|prepare"), QStringList{"drop prepared"});
    tickUntil(QTime(9, 0, 38, 500));
    EXPECT_EQ(said("drop|prepare"), QStringList({"drop prepared", "prepare /nowhere/c.mp3 x1"}));

    // A day off (Monday's box cleared) arms nothing.
    edges.log.clear();
    engine.applyTimetable(loaded(true, {{.name = "四", .times = "09:01:00;", .weekdays = "1;0;1;1;1;1;1;"}}));
    tickUntil(QTime(9, 1, 1));
    EXPECT_TRUE(said("prepare|play").isEmpty()) << edges.log.join('\n').toStdString();
    EXPECT_EQ(armed, QStringList({"09:00:00", "none", "09:00:30", "none", "09:00:40", "none"}));
}

// Stopped, nothing counts down: the status shows no next bell or countdown, even after a reload
// finds one, so nothing it shows goes stale; running again shows them at once.
TEST_F(EngineTest, StoppedTheStatusShowsNoNextBell)
{
    const auto tickFor = [this](int halfSeconds) {
        for (int i = 0; i < halfSeconds; ++i) {
            clock.time = clock.time.addMSecs(500);
            engine.tick();
        }
    };
    const StatusModel& status = engine.status();
    clock.time = QDateTime(QDate(2026, 12, 14), QTime(8, 0));
    engine.applyTimetable(loaded(true, {{.times = "09:00:00;", .weekdays = "1;1;1;1;1;1;1;"}}));
    tickFor(6);
    EXPECT_EQ(status.nextBellTime(), 9 * 3600);
    EXPECT_GT(status.countdown(), 3500);

    engine.setRunning(false);
    EXPECT_EQ(status.nextBellTime(), 0);
    EXPECT_EQ(status.countdown(), -1);
    engine.applyTimetable(loaded(true, {{.times = "09:30:00;", .weekdays = "1;1;1;1;1;1;1;"}}),
                          Engine::TableSource::OutsideEdit);
    tickFor(6);
    EXPECT_FALSE(engine.state().running);
    EXPECT_EQ(status.nextBellTime(), 0);
    EXPECT_EQ(status.countdown(), -1);

    engine.setRunning(true);
    tickFor(6);
    EXPECT_EQ(status.nextBellTime(), 9 * 3600 + 1800);
    EXPECT_GT(status.countdown(), 5000);
}

// An emergency cuts into what plays and holds the day: the bells due meanwhile are skipped and
// say why, and no pre-bell signal, timed shutdown or bell made ready acts until it is stopped.
TEST_F(EngineTest, AnEmergencyHoldsEveryBellSignalAndShutdownUntilStopped)
{
    engine.applyTimetable(loaded(true, {{.name = "一", .times = "09:00:00;", .weekdays = "1;1;1;1;1;1;1;"},
                                        {.name = "二", .times = "09:00:10;", .weekdays = "1;1;1;1;1;1;1;"},
                                        {.name = "三", .times = "09:00:40;", .weekdays = "1;1;1;1;1;1;1;"}}));
    engine.setSignalLead(5);
    engine.setTimedShutdown(9 * 3600 + 20, true);
    QStringList told;
    QObject::connect(&engine, &Engine::ringEnded, [&](int task, const QString& by) {
        told.append(QStringLiteral("ended %1 %2").arg(task).arg(by));
    });
    QObject::connect(&engine, &Engine::taskSkipped, [&](int task, int, const SkipReason& why) {
        told.append(QStringLiteral("skipped %1 %2").arg(task).arg(why.text()));
    });
    QObject::connect(&engine, &Engine::emergencyStarted, [&](const QString& by) { told.append("started " + by); });
    QObject::connect(&engine, &Engine::emergencyStopped, [&](const QString& by) { told.append("stopped " + by); });
    const auto tickUntil = [&](QTime until) {
        for (; clock.time.time() < until; clock.time = clock.time.addMSecs(500)) {
            engine.tick();
        }
    };
    clock.time = QDateTime(QDate(2026, 12, 14), QTime(8, 59, 58));
    tickUntil(QTime(9, 0, 0, 500));
    edges.progress(PlaybackProgress::FirstSound);

    edges.log.clear();
    engine.startEmergency({"警报.mp3"}, "命令行");
    EXPECT_TRUE(edges.untilStopped);
    EXPECT_EQ(engine.status().lineText(), "紧急广播中");
    EXPECT_EQ(engine.playNow(1, SoundSource::PlayNow), "紧急广播中");
    engine.stopPlaying(); // the stop button stops no emergency
    tickUntil(QTime(9, 0, 25));
    const QStringList held = edges.log;
    for (const char* never : {"beep", "shutdown", "prepare", "stop"}) {
        EXPECT_TRUE(held.filter(never).isEmpty()) << never;
    }
    EXPECT_EQ(held.filter("play "), QStringList{"play 警报.mp3"});

    engine.stopEmergency("窗口");
    EXPECT_EQ(engine.status().lineText(), "");
    tickUntil(QTime(9, 0, 40, 500)); // the day goes on
    EXPECT_EQ(edges.log.filter("play "), QStringList({"play 警报.mp3", "play /nowhere/a.mp3"}));
    EXPECT_EQ(told, QStringList({"ended 1 紧急广播", "started 命令行", "skipped 2 紧急广播中",
                                 "stopped 窗口"}));
}

// An alarm that cannot be played is told at once, and the emergency still holds the bells.
TEST_F(EngineTest, AnEmergencyThatCannotBeHeardSaysSo)
{
    QStringList failures;
    QObject::connect(&engine, &Engine::emergencyFailed, [&](const QString& why) { failures.append(why); });
    engine.startEmergency({"/nowhere/警报.mp3"}, "网页");
    edges.failPlaying("/nowhere/警报.mp3", "No such file");
    edges.progress(PlaybackProgress::PlayedThrough);
    EXPECT_EQ(failures, QStringList{"紧急广播无法播放：/nowhere/警报.mp3 No such file"});
    EXPECT_TRUE(engine.emergency());
    EXPECT_EQ(engine.status().lineText(), "紧急广播中——紧急广播无法播放：/nowhere/警报.mp3 No such file");
}
