/*
 * Checks how the time is read from a web page or an NTP server, and how far the local clock is
 * then taken to be off. The helper fetch runs one TimeFetcher against test servers and returns the
 * FetchedTime it signals, with its failure text when something went wrong. Page parsing, the span
 * rule and the NTP arithmetic are called directly, without a network.
 */
#include "services/timecal/time_fetcher.h"
#include "services/timecal/web_time.h"
#include "time_servers.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorlin;
using namespace quorlin::test;

namespace {

// The filler goes in at both places marked %2, after the year and after the day.
QString page(const char* year, const char* between = "")
{
    return QStringLiteral("<html><year>%1</year>%2<month>12</month><day>13</day>%2<hour>15</hour>"
                          "<minite>05</minite><second>09</second></html>")
        .arg(QString::fromUtf8(year), QString::fromUtf8(between));
}

// An empty site makes the fetcher ask the NTP server; otherwise the page is read. The spy waits 3
// seconds longer than the fetcher's own timeout, so a timeout is reported by the fetcher and the
// text below appears only if it never signals.
FetchedTime fetch(const QString& site, const QString& ntp, int timeoutMs = 2000)
{
    TimeFetcher fetcher(nullptr, timeoutMs);
    QSignalSpy spy(&fetcher, &TimeFetcher::finished);
    fetcher.FetchWebTime(site, ntp);
    if (!spy.wait(timeoutMs + 3000)) {
        return {{}, 0, 0, QStringLiteral("no answer from the fetcher")};
    }
    return spy.first().first().value<FetchedTime>();
}

} // namespace

TEST(WebTime, ParseTimePage)
{
    const QDateTime expected(QDate(2026, 12, 13), QTime(15, 5, 9));
    EXPECT_EQ(parseTimePage(page("2026")), expected);
    EXPECT_EQ(parseTimePage(page("2026", "\r\n  ")), expected); // line breaks between elements
    // 2010 and 2100 lie just outside the accepted years; 2011 and 2099, checked below, are the
    // first and last inside.
    for (const char* year : {"2010", "2100", "175161708", "-2026"}) {
        EXPECT_EQ(parseTimePage(page(year)), NoWebTime()) << year; // no clock set decades away
    }
    EXPECT_EQ(parseTimePage(page("2011")).date().year(), 2011);
    EXPECT_EQ(parseTimePage(page("2099")).date().year(), 2099);
    EXPECT_EQ(parseTimePage(page("2026").toUpper()), NoWebTime()); // capital tags
    EXPECT_EQ(parseTimePage("<year>2026</year><month>12</month>"), NoWebTime());
    EXPECT_EQ(parseTimePage(page("2026").replace("<month>12", "<month>13")), NoWebTime());
    EXPECT_EQ(parseTimePage(page("20x6")), NoWebTime());
    EXPECT_EQ(parseTimePage(QString()), NoWebTime());
    // The mark for "no time" is a valid date in the year 100, so isValid() does not reveal it;
    // compare with NoWebTime() instead.
    EXPECT_EQ(NoWebTime(), QDateTime(QDate(100, 1, 1), QTime(0, 0)));
}

TEST(TimeFetcher, ReadsTheTimePage)
{
    PageServer server;
    server.page = page("2026");
    const FetchedTime fetched = fetch(server.url(), "ignored");
    EXPECT_EQ(fetched.time, QDateTime(QDate(2026, 12, 13), QTime(15, 5, 9)));
    EXPECT_TRUE(fetched.failure.isEmpty());
    EXPECT_GE(fetched.spanMs, 1000); // a whole second and the round trip
    EXPECT_TRUE(server.lastRequest.startsWith("GET /timeflash.asp?user=flash HTTP/1.1\r\n"));
}

TEST(TimeFetcher, AsksTheNtpServerWhenNoPageIsSet)
{
    NtpServer server;
    // An hour ahead, so an answer taken from the local clock would miss by far more than the
    // second allowed below.
    server.aheadMs = 3600 * 1000;
    const FetchedTime got = fetch(QString(), server.address());
    const qint64 expected = QDateTime::currentMSecsSinceEpoch() + server.aheadMs;
    EXPECT_LT(std::abs(got.time.toMSecsSinceEpoch() - expected), 1000);
    EXPECT_EQ(got.spanMs, 0);
}

// Every failure says what went wrong, in the caretaker's words.
TEST(TimeFetcher, EveryFailureSaysWhy)
{
    NtpServer kissOfDeath;
    kissOfDeath.answer = NtpServer::Answer::KissOfDeath;
    NtpServer noTime;
    noTime.answer = NtpServer::Answer::NoTransmitTime;
    // Bound but never read: requests reach an open port and get no answer, which forces the
    // timeout.
    QUdpSocket silent;
    silent.bind(QHostAddress::LocalHost, 0);
    PageServer noTimeInIt;
    noTimeInIt.page = QStringLiteral("<html>维护中</html>");
    PageServer tooOld;
    tooOld.page = page("2010");
    const struct
    {
        const char* what;
        QString site;
        QString ntp;
        QString says;
    } cases[] = {
        {"a refused answer", {}, kissOfDeath.address(), "对时服务器 " + kissOfDeath.address() + " 返回的数据不对"},
        {"no time in the answer", {}, noTime.address(), "对时服务器 " + noTime.address() + " 返回的数据不对"},
        {"silence", {}, QStringLiteral("127.0.0.1:%1").arg(silent.localPort()),
         QStringLiteral("对时服务器 127.0.0.1:%1 没有回应（0.3 秒）").arg(silent.localPort())},
        {"an unknown host", {}, "ntp.invalid", "找不到主机 ntp.invalid"},
        {"a page without a time", noTimeInIt.url(), {},
         "时间网页 " + noTimeInIt.url() + " 返回的数据不对（没有读出时间）"},
        {"a page of 2010", tooOld.url(), {}, "时间网页 " + tooOld.url() + " 返回的数据不对（没有读出时间）"},
        {"a page nobody serves", "http://127.0.0.1:1", {}, "时间网页 http://127.0.0.1:1 无法连接"},
        {"an unknown page host", "http://time.invalid", {}, "找不到主机 time.invalid"},
    };
    for (const auto& c : cases) {
        // The timeout of 300 ms is the 0.3 秒 in the expected text for silence.
        const FetchedTime fetched = fetch(c.site, c.ntp, 300);
        EXPECT_EQ(fetched.failure, c.says) << c.what;
    }
}

// A page's whole second is a span: a clock inside it is right, outside it the distance counts.
TEST(TimeFetcher, AWholeSecondIsASpan)
{
    const QDateTime page(QDate(2026, 12, 14), QTime(8, 0, 0));
    const qint64 at = page.toMSecsSinceEpoch();
    const struct
    {
        qint64 local; // the local clock when the page arrived
        qint64 offset;
    } cases[] = {{at, 0}, {at + 999, 0}, {at + 1200, 0}, {at - 540, 540}, {at + 2000, -800}};
    // With a span of 1200 ms, a local clock from `at` to at + 1200 needs no correction. At at +
    // 2000 it is 800 past the end, giving -800; at at - 540 it is short of the start, giving 540.
    // The offset is what to add to the local clock.
    for (const auto& c : cases) {
        EXPECT_EQ(offsetOutsideSpan({page, c.local, 1200, {}}), c.offset) << c.local - at;
    }
    EXPECT_EQ(offsetOutsideSpan({page, at - 30, 0, {}}), 30); // NTP: a point
}

TEST(Sntp, OffsetCorrectsTheRoundTrip)
{
    const qint64 t1 = 1'800'000'000'000;
    QByteArray reply(sntp::kPacketSize, '\0');
    reply[0] = char(0x24);
    reply[1] = char(1);
    // Bytes 24, 32 and 40 hold the request's send time echoed back, the server's receive time and
    // its send time.
    reply.replace(24, 8, sntp::timestamp(t1));
    reply.replace(32, 8, sntp::timestamp(t1 + 5000 + 100)); // server 5 s ahead, 100 ms each way
    reply.replace(40, 8, sntp::timestamp(t1 + 5000 + 100));
    // The outward leg gives 5100 and the return leg 5100 - 200 = 4900; their mean is 5000, so
    // equal delays cancel out.
    EXPECT_EQ(sntp::offsetMs(reply, t1, t1 + 200), 5000);
    EXPECT_EQ(sntp::offsetMs(reply, t1 + 1, t1 + 200), std::nullopt); // not our request
    // 40 bytes end just before the server's send time.
    EXPECT_EQ(sntp::offsetMs(reply.left(40), t1, t1 + 200), std::nullopt);
}

int main(int argc, char** argv)
{
    // Must exist before the tests run, since the signal waits and sockets need Qt's event
    // handling.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
