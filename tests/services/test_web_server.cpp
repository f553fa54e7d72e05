/*
 * Drives the web server over raw loopback sockets and checks how it treats oversized, slow,
 * crowding and unread clients, how wrong passwords weigh on the engine's thread, and how refusals
 * are logged. Most socket tests hand their blocking client calls to whileServing and check the
 * values it returns. Distinct 127.0.x.y source addresses stand for distinct clients on one
 * machine. Several checks rest on elapsed time, so the sleeps and limits belong together and have
 * to be changed together.
 */
#include "office_page.h"
#include "raw_http.h"
#include "services/web/http_server.h"
#include "services/web/web_refusals.h"
#include "services/web/web_service.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace quorlin;
using namespace quorlin::test;

TEST(WebServer, RefusesRequestsOverTheirBoundsFromTheHeadersAlone)
{
    PageHere page;
    // 17 * 1024 is 17408 bytes, so this one header value alone passes the 16384 bytes of 16 KB.
    const QByteArray big(17 * 1024, 'x');
    // The 413 cases only declare a body and send none: 10485760 is 10 * 1024 * 1024 and 5120 is 5
    // * 1024. A server that waited for the body before judging would not answer them.
    const struct
    {
        const char* what;
        QByteArray request;
        int status;
    } cases[] = {
        {"headers over 16 KB", "GET / HTTP/1.1\r\nX-Long: " + big + "\r\n\r\n", 431},
        {"a body of 10 MB", "POST /api/play HTTP/1.1\r\nContent-Length: 10485760\r\n\r\n", 413},
        {"a login of 5 KB", "POST /login HTTP/1.1\r\nContent-Length: 5120\r\n\r\n", 413},
        {"POST without a length", "POST /login HTTP/1.1\r\n\r\npassword=x", 400},
        {"a bad length", "POST /login HTTP/1.1\r\nContent-Length: 12, 12\r\n\r\n", 400},
        {"two lengths", "POST /login HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
         400},
    };
    for (const auto& c : cases) {
        const auto [answer, closed] = whileServing([&] {
            RawClient client(page.port);
            client.send(c.request);
            // The whole answer is read before closed() is asked, so the pair tells both that a
            // refusal arrived and that the connection ended after it.
            QByteArray got = client.readUntilClosed(3000);
            return std::pair(got, client.closed());
        });
        EXPECT_EQ(statusOf(answer), c.status) << c.what << ": " << answer.left(200).toStdString();
        EXPECT_TRUE(closed) << c.what;
    }
    // None of those was a try of the password: the right one still logs in at once.
    const QByteArray login = whileServing([&] {
        RawClient client(page.port);
        client.send(loginRequest(kPassword));
        return client.readAnswer(5000);
    });
    EXPECT_EQ(statusOf(login), 200) << login.toStdString();
    EXPECT_TRUE(login.contains("Set-Cookie: quorlin_device=")) << login.toStdString();
}

TEST(WebServer, ClosesSilentAndSlowClientsWithinTenSecondsAndServesOthersMeanwhile)
{
    PageHere page;
    const auto [silentAfter, slowAfter, served] = whileServing([&] {
        QElapsedTimer since;
        since.start();
        RawClient silent(page.port, "127.0.0.2");
        RawClient slow(page.port, "127.0.0.3");
        // The slow client sleeps between bytes, so it has its own thread while the honest one is
        // served. Its captures stay valid because get() below waits for it before the clients go
        // out of scope.
        std::future<qint64> slowClosed = std::async(std::launch::async, [&] {
            // The request is 27 bytes; at 500 ms each it takes 13.5 s, beyond the 12 s allowed
            // below. Trickling bytes must therefore not extend the client's time.
            for (const char c : QByteArray("GET / HTTP/1.1\r\nHost: a\r\n\r\n")) {
                if (!slow.send(QByteArray(1, c))) {
                    break;
                }
                QThread::msleep(500);
            }
            return since.elapsed();
        });
        RawClient honest(page.port, "127.0.0.4");
        honest.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
        const int status = statusOf(honest.readAnswer(2000));
        silent.readUntilClosed(15000);
        // A connection still open yields -1, which fails the lower bound below instead of passing
        // as a quick close.
        const qint64 silentMs = silent.closed() ? since.elapsed() : -1;
        return std::tuple(silentMs, slowClosed.get(), status);
    });
    EXPECT_EQ(served, 200);
    // The lower bound catches a server that drops silent clients too early; the upper one leaves 2
    // s of slack over the ten seconds.
    EXPECT_GE(silentAfter, 9000);
    EXPECT_LE(silentAfter, 12000);
    EXPECT_LE(slowAfter, 12000); // its request would have taken 14 s
}

TEST(WebServer, AtTheCapTheAddressHoldingMostGivesWay)
{
    PageHere page(WebServer::kFilesForTheBells + 10); // room for 10 connections
    const auto [loneKept, floodCut, honestStatus] = whileServing([&] {
        // One lone connection and nine from a single address fill the ten places, so the honest
        // client is the eleventh and something has to give way.
        RawClient lone(page.port, "127.0.0.6");
        std::vector<std::unique_ptr<RawClient>> flood;
        for (int i = 0; i < 9; ++i) {
            flood.push_back(std::make_unique<RawClient>(page.port, "127.0.0.5"));
        }
        // Gives the server time to take in the first ten, so that the honest client really meets a
        // full house.
        QThread::msleep(300);
        RawClient honest(page.port, "127.0.0.7");
        honest.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
        const int status = statusOf(honest.readAnswer(3000));
        lone.readUntilClosed(200);
        int cut = 0;
        for (const auto& client : flood) {
            client->readUntilClosed(50);
            cut += client->closed();
        }
        return std::tuple(!lone.closed(), cut, status);
    });
    EXPECT_EQ(honestStatus, 200);
    EXPECT_TRUE(loneKept);
    // Exactly one: only a single place was needed, and cutting more of the flood would fail too.
    EXPECT_EQ(floodCut, 1);
}

// A client that sends request after request and reads nothing gets no more answers than a
// little buffer holds; once it reads, the rest come.
TEST(HttpServer, AnswersWaitForAClientThatDoesNotRead)
{
    int handled = 0;
    HttpServer server(
        [&handled](const HttpRequest&, const HttpResponder& respond) {
            ++handled;
            respond({200, "text/plain", QByteArray(64 * 1024, 'x'), {}});
        },
        HttpServer::kMaxConnections);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // A thousand answers of 64 KB come to about 62 MB, far more than socket buffers take in for a
    // client that is not reading.
    constexpr int kRequests = 1000;
    const auto [handledUnread, answers] = whileServing([&] {
        RawClient client(server.serverPort(), "127.0.0.1", 4096);
        QByteArray requests;
        for (int i = 0; i < kRequests; ++i) {
            requests += "GET /a HTTP/1.1\r\nHost: a\r\n\r\n";
        }
        client.send(requests);
        QThread::msleep(1500);
        // Sampled before the first read, so it counts only the requests handled while the client
        // took nothing.
        const int unread = handled;
        const QByteArray all = client.readUntilQuiet(1500);
        // Counting status lines counts answers, because the bodies are all 'x' and cannot contain
        // one.
        return std::pair(unread, all.count("HTTP/1.1 200"));
    });
    EXPECT_LT(handledUnread, kRequests / 4);
    EXPECT_EQ(answers, kRequests);
}

TEST(WebServer, WrongPasswordsSentTogetherDoNotHoldTheEnginesThread)
{
    PageHome home;
    HistoryStore history(home.dir.path());
    WebService service(home.engine, home.host, home.clock, history, home.dir.path());
    QSignalSpy started(&service, &WebService::started);
    service.start();
    ASSERT_TRUE(started.wait(5000));
    ASSERT_TRUE(started.first().first().toString().startsWith(QStringLiteral("网页遥控已开启")));

    // Ten addresses at once, each slower to check than a bell may be late.
    auto burst = std::async(std::launch::async, [&] {
        std::vector<std::future<int>> answers;
        for (int i = 0; i < 10; ++i) {
            answers.push_back(std::async(std::launch::async, [&, i] {
                const QByteArray from = "127.0.1." + QByteArray::number(i + 1);
                RawClient client(home.port, from.constData());
                client.send(loginRequest(QStringLiteral("guess")));
                return statusOf(client.readAnswer(20000));
            }));
        }
        QList<int> statuses;
        for (auto& answer : answers) {
            statuses.append(answer.get());
        }
        return statuses;
    });
    QElapsedTimer beat;
    beat.start();
    qint64 longestMs = 0;
    // Polls without waiting, since this thread has to keep running the event loop for the service
    // to answer the burst at all.
    while (burst.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QCoreApplication::processEvents();
        // restart() returns the time since the last pass and starts anew, so longestMs is the
        // longest single gap, the 2 ms sleep included.
        longestMs = std::max(longestMs, beat.restart());
        QThread::msleep(2);
    }
    EXPECT_EQ(burst.get(), QList<int>(10, 401));
    EXPECT_LT(longestMs, 100) << "the engine's thread stood still for " << longestMs << " ms";
}

TEST(WebRefusals, AFloodIsToldAsOneLineAnAddressAMinute)
{
    QStringList lines;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture; it reaches
    // the test's list through this static pointer.
    static QStringList* s_lines = nullptr;
    s_lines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { s_lines->append(text); });
    {
        WebRefusals refusals;
        for (int i = 0; i < 5000; ++i) {
            refusals.note(QHostAddress(QStringLiteral("127.0.2.%1").arg(i % 40)),
                          QStringLiteral("login locked out"));
        }
        // EXPECT rather than ASSERT, as an early return here would leave the handler installed
        // with a pointer to a list that is gone.
        EXPECT_TRUE(lines.isEmpty());
        refusals.flush();
    }
    // Put back only after refusals is destroyed, so a line logged by its destructor would be
    // counted too, and before the ASSERT that may leave the test.
    qInstallMessageHandler(previous);
    ASSERT_EQ(lines.size(), WebRefusals::kAddressesTold + 1) << lines.join('\n').toStdString();
    // 5000 notes over 40 addresses make 125 each. With ten addresses told by name, the other 30
    // leave 30 * 125 = 3750 for the closing line.
    EXPECT_TRUE(lines.first().contains(QStringLiteral("login locked out × 125")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("3750 more")));
}
