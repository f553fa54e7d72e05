#include "recording_edges.h"
#include "schedule/half_second_timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

// A clock that stands still until the timer sleeps on it, which takes it to the moment.
class SleepingClock : public test::FakeClock
{
public:
    mutable QList<QDateTime> sleptUntil;
    void sleepUntil(qint64 msecsSinceEpoch) const override
    {
        sleptUntil.append(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch));
        const_cast<SleepingClock*>(this)->time = sleptUntil.last();
    }
};

// Runs the event loop until `done` or two seconds have passed.
void waitFor(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

} // namespace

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
// other boundary is met as always, and a clock set back meanwhile is not waited for.
TEST(HalfSecondTimer, WaitsForTheExactSecondOfAnArmedBell)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr); // for the timer to run
    SleepingClock clock;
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
    clock.time = clock.time.addMSecs(5); // the timer's five milliseconds pass
    waitFor([&] { return !ticks.isEmpty(); });
    EXPECT_EQ(clock.sleptUntil, QList<QDateTime>{QDateTime(day, QTime(8, 0, 1))});
    EXPECT_EQ(ticks, QList<QDateTime>{QDateTime(day, QTime(8, 0, 1))});
    EXPECT_EQ(inner->interval(), 502); // then the rhythm as before

    // The clock is set back an hour while it waits for the second: it ticks at once.
    ticks.clear();
    clock.sleptUntil.clear();
    clock.time = QDateTime(day, QTime(8, 0, 0, 990));
    timer.start();
    clock.time = QDateTime(day, QTime(7, 0, 0, 995));
    waitFor([&] { return !ticks.isEmpty(); });
    EXPECT_TRUE(clock.sleptUntil.isEmpty());
    EXPECT_EQ(ticks, QList<QDateTime>{QDateTime(day, QTime(7, 0, 0, 995))});
    EXPECT_EQ(inner->interval(), 7);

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
    SleepingClock clock;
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
    clock.time = clock.time.addMSecs(5);
    waitFor([&] { return ticks > 0; });
    ASSERT_EQ(ticks, 1);
    EXPECT_EQ(inner->interval(), 502); // the half second after the bell, not the next second
}

// A tick that overran the next half second does not lose it: it comes at once.
TEST(HalfSecondTimer, ATickThatOverranTheNextHalfSecondIsFollowedAtOnce)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    test::FakeClock clock;
    const QDate day(2026, 12, 14);
    QElapsedTimer sinceFirst;
    qint64 secondAfter = -1;
    HalfSecondTimer timer(clock, [&] {
        if (!sinceFirst.isValid()) {
            sinceFirst.start();
            clock.time = QDateTime(day, QTime(8, 0, 1, 300)); // a tick of 700 ms
        } else if (secondAfter < 0) {
            secondAfter = sinceFirst.elapsed();
        }
    });
    clock.time = QDateTime(day, QTime(8, 0, 0, 599));
    timer.start();
    waitFor([&] { return secondAfter >= 0; });
    EXPECT_GE(secondAfter, 0);
    EXPECT_LT(secondAfter, 100); // not at 08:00:01.500, 200 ms on
}
