/*
 * Checks the state behind the web login: sessions, random tokens, the limit on login tries and the
 * browsers known from earlier. The sessions, the limiter and the devices take the time as an
 * argument in milliseconds, so the tests step to either side of a limit without sleeping. At the
 * exact limit a session or device has already expired and a blocked address is free again.
 */
#include "services/web/web_sessions.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {
constexpr qint64 kMinute = 60 * 1000;
const QString kOffice = QStringLiteral("192.0.2.10");
const QString kHall = QStringLiteral("192.0.2.11");
} // namespace

TEST(WebSessions, ASessionLastsTwelveHoursAndEndsAtLogout)
{
    WebSessions sessions;
    const WebSessions::Session session = sessions.open(1000);
    EXPECT_EQ(session.token.size(), 32);
    EXPECT_NE(session.csrf, session.token);
    // Asserted, not expected, since the next line dereferences a result of find().
    ASSERT_TRUE(sessions.find(session.token, 1000 + 12 * 60 * kMinute - 1));
    EXPECT_EQ(sessions.find(session.token, 1000)->csrf, session.csrf);
    // Twelve hours are 43,200,000 ms: opened at 1000, the session is found at 43,200,999 and gone
    // at 43,201,000.
    EXPECT_FALSE(sessions.find(session.token, 1000 + 12 * 60 * kMinute));
    EXPECT_FALSE(sessions.find(session.token, 1000)); // an expired one is gone for good

    const WebSessions::Session other = sessions.open(0);
    sessions.close(other.token);
    EXPECT_FALSE(sessions.find(other.token, 0));
    EXPECT_FALSE(sessions.find({}, 0));
}

TEST(WebSessions, TokensDoNotRepeat)
{
    QSet<QByteArray> seen;
    for (int i = 0; i < 1000; ++i) {
        seen.insert(randomToken());
    }
    // The set drops duplicates, so a single repeat would leave fewer than 1000.
    EXPECT_EQ(seen.size(), 1000);
}

TEST(LoginLimiter, FiveFailuresInAMinuteBlockThatAddressForAMinute)
{
    LoginLimiter limiter;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(limiter.tryBegin(kOffice, i * 1000)) << i;
    }
    EXPECT_FALSE(limiter.tryBegin(kOffice, 10 * 1000)); // the minute starts here
    EXPECT_TRUE(limiter.tryBegin(kHall, 10 * 1000));    // another address is not hit
    // The block runs from 10,000 to 70,000. At 69,999 the five tries are all over a minute old, so
    // only the block can refuse here.
    EXPECT_FALSE(limiter.tryBegin(kOffice, 10 * 1000 + kMinute - 1));
    EXPECT_TRUE(limiter.tryBegin(kOffice, 10 * 1000 + kMinute));
}

TEST(LoginLimiter, SuccessesAndOldFailuresDoNotCount)
{
    LoginLimiter limiter;
    for (int i = 0; i < 10; ++i) {
        // A try counts as failed until succeeded() is called; without that call the sixth would be
        // refused.
        ASSERT_TRUE(limiter.tryBegin(kOffice, i));
        limiter.succeeded(kOffice, i);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(limiter.tryBegin(kOffice, 100 + i)); // four failures
    }
    // A minute after them they are forgotten: five more tries are allowed.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(limiter.tryBegin(kOffice, 104 + kMinute + i)) << i;
    }
    EXPECT_FALSE(limiter.tryBegin(kOffice, 110 + kMinute));
}

TEST(LoginLimiter, TwentyFailuresFromAnyAddressesShutOutStrangersButNotKnownBrowsers)
{
    LoginLimiter limiter;
    for (int i = 0; i < LoginLimiter::kMaxFailuresOverall; ++i) {
        // i / 4 gives each address four tries, one short of its own limit, so only the overall
        // count can refuse kHall.
        EXPECT_TRUE(limiter.tryBegin(QStringLiteral("192.0.2.%1").arg(100 + i / 4), i)) << i;
    }
    EXPECT_FALSE(limiter.tryBegin(kHall, 100));
    EXPECT_TRUE(limiter.tryBegin(kOffice, 100, true)); // a browser that has logged in here before
    limiter.succeeded(kOffice, 100);
    EXPECT_TRUE(limiter.tryBegin(kHall, 19 + kMinute)); // the oldest failure has aged out
}

TEST(KnownDevices, ADeviceCookieIsKnownForThirtyDays)
{
    KnownDevices devices;
    const QByteArray device = devices.add(0);
    EXPECT_TRUE(devices.knows(device, KnownDevices::kLifetimeMs - 1));
    EXPECT_FALSE(devices.knows(device, KnownDevices::kLifetimeMs));
    EXPECT_FALSE(devices.knows(randomToken(), 0));
    EXPECT_FALSE(devices.knows({}, 0));
    for (int i = 0; i < KnownDevices::kMaxDevices; ++i) {
        devices.add(1);
    }
    EXPECT_FALSE(devices.knows(device, 1)); // the oldest made room
}
