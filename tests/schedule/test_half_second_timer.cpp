#include "recording_edges.h"
#include "schedule/half_second_timer.h"

#include <QCoreApplication>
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
