#include "recording_edges.h"
#include "schedule/half_second_timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorlin;

TEST(HalfSecondTimer, WakesJustAfterTheNextHalfSecond)
{
    test::FakeClock clock;
    HalfSecondTimer timer(clock, [] {});
    const QTimer* inner = timer.findChild<QTimer*>();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->timerType(), Qt::PreciseTimer);
    struct Case
    {
        int msec;
        int interval;
    };
    for (const Case c :
         {Case{300, 202}, Case{0, 502}, Case{499, 3}, Case{500, 502}, Case{999, 3}}) {
        clock.time = QDateTime(QDate(2026, 12, 14), QTime(8, 0).addMSecs(c.msec));
        timer.start();
        EXPECT_EQ(inner->interval(), c.interval) << c.msec;
    }
}

// For the second of a bell made ready ahead it wakes early and waits for the exact moment; any
// other boundary is met as always.
TEST(HalfSecondTimer, WaitsForTheExactSecondOfAnArmedBell)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr); // for the timer to run
    test::FakeClock clock;
    QList<QDateTime> ticks;
    HalfSecondTimer timer(clock, [&] { ticks.append(clock.now()); });
    const QTimer* inner = timer.findChild<QTimer*>();
    const QDate day(2026, 12, 14);
    timer.setExactSecond(QDateTime(day, QTime(8, 0, 1)));
    struct Case
    {
        int msec;
        int interval;
    };
    for (const Case c : {Case{300, 202}, Case{700, 295}, Case{500, 495}, Case{997, 5}}) {
        clock.time = QDateTime(day, QTime(8, 0).addMSecs(c.msec));
        timer.start();
        EXPECT_EQ(inner->interval(), c.interval) << c.msec;
    }

    clock.time = QDateTime(day, QTime(8, 0, 0, 990));
    timer.start();
    QElapsedTimer waited;
    waited.start();
    while (ticks.isEmpty() && waited.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(clock.sleptUntil, QList<QDateTime>{QDateTime(day, QTime(8, 0, 1))});
    EXPECT_EQ(ticks, QList<QDateTime>{QDateTime(day, QTime(8, 0, 1))});
    EXPECT_EQ(inner->interval(), 502); // then the rhythm as before

    timer.setExactSecond(QDateTime());
    clock.time = QDateTime(day, QTime(8, 0, 0, 700));
    timer.start();
    EXPECT_EQ(inner->interval(), 302);
}

// While nothing needs the half seconds it wakes at whole seconds only, and goes back to half
// seconds as soon as a tick has started something that needs them.
TEST(HalfSecondTimer, LeavesOutHalfSecondsWhileNothingNeedsThem)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    test::FakeClock clock;
    bool needed = false;
    int ticks = 0;
    HalfSecondTimer timer(clock, [&] {
        ++ticks;
        needed = true; // say, a bell with a play limit has started
    });
    timer.setHalfSecondsNeeded([&] { return needed; });
    const QTimer* inner = timer.findChild<QTimer*>();
    const QDate day(2026, 12, 14);
    struct Case
    {
        bool needed;
        int msec;
        int interval;
    };
    for (const Case c : {Case{false, 300, 702}, Case{false, 700, 302}, Case{false, 0, 1002},
                         Case{true, 300, 202}, Case{true, 0, 502}}) {
        needed = c.needed;
        clock.time = QDateTime(day, QTime(8, 0).addMSecs(c.msec));
        timer.start();
        EXPECT_EQ(inner->interval(), c.interval) << c.needed << ' ' << c.msec;
    }

    needed = false;
    timer.setExactSecond(QDateTime(day, QTime(8, 0, 1)));
    clock.time = QDateTime(day, QTime(8, 0, 0, 990));
    timer.start();
    QElapsedTimer waited;
    waited.start();
    while (ticks == 0 && waited.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_EQ(ticks, 1);
    EXPECT_EQ(inner->interval(), 502); // the half second after the bell, not the next second
}
