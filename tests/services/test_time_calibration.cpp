#include "services/timecal/time_fetcher.h"
#include "services/timecal/web_time.h"
#include "time_servers.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorlin;
using namespace quorlin::test;

namespace {

QString page(const char* year, const char* between = "")
{
    return QStringLiteral("<html><year>%1</year>%2<month>12</month><day>13</day>%2<hour>15</hour>"
                          "<minite>05</minite><second>09</second></html>")
        .arg(QString::fromUtf8(year), QString::fromUtf8(between));
}

QDateTime fetch(const QString& site, const QString& ntp, int timeoutMs = 2000)
{
    TimeFetcher fetcher(nullptr, timeoutMs);
    QSignalSpy spy(&fetcher, &TimeFetcher::finished);
    fetcher.FetchWebTime(site, ntp);
    if (!spy.wait(timeoutMs + 3000)) {
        return {};
    }
    return spy.first().first().toDateTime();
}

} // namespace

TEST(WebTime, ParseTimePage)
{
    const QDateTime expected(QDate(2026, 12, 13), QTime(15, 5, 9));
    EXPECT_EQ(parseTimePage(page("2026")), expected);
    EXPECT_EQ(parseTimePage(page("2026", "\r\n  ")), expected); // line breaks between elements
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
    EXPECT_EQ(NoWebTime(), QDateTime(QDate(100, 1, 1), QTime(0, 0)));
}

TEST(TimeFetcher, ReadsTheTimePage)
{
    PageServer server;
    server.page = page("2026");
    EXPECT_EQ(fetch(server.url(), "ignored"), QDateTime(QDate(2026, 12, 13), QTime(15, 5, 9)));
    EXPECT_TRUE(server.lastRequest.startsWith("GET /timeflash.asp?user=flash HTTP/1.1\r\n"));
    EXPECT_EQ(fetch("http://127.0.0.1:1", "ignored"), NoWebTime()); // nobody there
}

TEST(TimeFetcher, AsksTheNtpServerWhenNoPageIsSet)
{
    NtpServer server;
    server.aheadMs = 3600 * 1000;
    const QDateTime got = fetch(QString(), server.address());
    const qint64 expected = QDateTime::currentMSecsSinceEpoch() + server.aheadMs;
    EXPECT_LT(std::abs(got.toMSecsSinceEpoch() - expected), 1000);
}

TEST(TimeFetcher, RejectsBadNtpAnswersAndTimesOut)
{
    for (const auto answer : {NtpServer::Answer::KissOfDeath, NtpServer::Answer::NoTransmitTime}) {
        NtpServer server;
        server.answer = answer;
        EXPECT_EQ(fetch(QString(), server.address(), 300), NoWebTime());
    }
    QUdpSocket silent;
    silent.bind(QHostAddress::LocalHost, 0);
    EXPECT_EQ(fetch(QString(), QStringLiteral("127.0.0.1:%1").arg(silent.localPort()), 300),
              NoWebTime());
}

TEST(Sntp, OffsetCorrectsTheRoundTrip)
{
    const qint64 t1 = 1'800'000'000'000;
    QByteArray reply(sntp::kPacketSize, '\0');
    reply[0] = char(0x24);
    reply[1] = char(1);
    reply.replace(24, 8, sntp::timestamp(t1));
    reply.replace(32, 8, sntp::timestamp(t1 + 5000 + 100)); // server 5 s ahead, 100 ms each way
    reply.replace(40, 8, sntp::timestamp(t1 + 5000 + 100));
    EXPECT_EQ(sntp::offsetMs(reply, t1, t1 + 200), 5000);
    EXPECT_EQ(sntp::offsetMs(reply, t1 + 1, t1 + 200), std::nullopt); // not our request
    EXPECT_EQ(sntp::offsetMs(reply.left(40), t1, t1 + 200), std::nullopt);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
