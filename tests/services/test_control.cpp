/*
 * Checks the control channel in two layers: the text of a line on its own, then whole requests
 * through a local socket. The first test parses lines directly and needs no server. The socket
 * tests share a fixture whose server hands each parsed request to a handler, which records it and
 * answers. Callers run on a second thread while the test's thread keeps processing events, because
 * the handler is expected to run there.
 */
#include "services/control/control_client.h"
#include "services/control/control_server.h"
#include "core/runtime_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace quorlin;

// What a control line asks, or why it asks nothing: every outside line is bounded and typed.
TEST(ControlRequest, LinesAndWhatTheyAsk)
{
    struct Case
    {
        QByteArray line;
        std::optional<ControlRequest> asks; // none: refused
    };
    // The two built lines pass a limit by count: 65 copies of one zone plus a last one make 66
    // zones, and the text of 501 characters takes 1503 bytes in UTF-8.
    const Case cases[] = {
        {R"({"emergency":"start"})", EmergencyStart{}},
        {R"({"emergency":"start","file":"/铃声/警报.mp3","text":"请到操场集合"})",
         EmergencyStart{"/铃声/警报.mp3", "请到操场集合"}},
        {"{\"emergency\":\"stop\"}\n", EmergencyStop{}},
        {R"({"emergency":"begin"})", std::nullopt},
        {R"({"emergency":"start","text":7})", std::nullopt},
        {R"({"emergency":"start","file":["a"]})", std::nullopt},
        {R"({"live":"start","zones":["操场","高一"]})", LiveStart{{"操场", "高一"}}},
        {R"({"live":"stop"})", LiveStop{}},
        {R"({"live":"start","zones":"操场"})", std::nullopt},
        {R"({"live":"start","zones":[""]})", std::nullopt},
        {R"({"live":"start","zones":[)" + QByteArray("\"甲\",").repeated(65) + R"("乙"]})",
         std::nullopt},
        {"[1,2]", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
        {R"({"emergency":"start","text":")" + QString(501, u'警').toUtf8() + "\"}", std::nullopt},
        {QByteArray(kControlLineLimit + 1, ' '), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = parseRequestLine(c.line);
        if (!c.asks) {
            EXPECT_TRUE(std::holds_alternative<QString>(parsed)) << c.line.left(60).toStdString();
            continue;
        }
        // An assertion that ends the test here, since std::get below would throw on the other
        // alternative.
        ASSERT_TRUE(std::holds_alternative<ControlRequest>(parsed)) << c.line.toStdString();
        EXPECT_EQ(std::get<ControlRequest>(parsed), *c.asks) << c.line.toStdString();
        // The round trip: what requestLine writes must parse back to an equal request, so the
        // writer and the parser have to change together.
        EXPECT_EQ(std::get<ControlRequest>(parseRequestLine(requestLine(*c.asks))), *c.asks);
    }
}

class ControlSocket : public ::testing::Test
{
protected:
    QTemporaryDir home;
    QStringList handled;
    bool onMainThread = true;
    // Declared last, so the home, the list and the flag its handler uses are built before it and
    // destroyed after it.
    ControlServer server{home.path(), [this](const ControlRequest& request) {
                             // Once false this stays false, so one call on a wrong thread is
                             // remembered however many right ones follow.
                             onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
                             // Anything but EmergencyStop is recorded as "start", a LiveStop too.
                             handled.append(std::holds_alternative<EmergencyStop>(request)
                                                ? QStringLiteral("stop")
                                                : QStringLiteral("start"));
                             return ControlReply{true, QStringLiteral("好")};
                         }};

    // A caller on its own thread, as the command line is its own process.
    ControlReply send(const ControlRequest& request)
    {
        ControlReply reply;
        QThread* caller = QThread::create(
            [&] { reply = sendControlRequest(home.path(), request, 3000); });
        caller->start();
        // A plain wait() would block the thread the handler needs, and the caller would get no
        // answer from it. The short waits let events run in between, and the loop's end also means
        // `reply` is fully written.
        while (!caller->wait(10)) {
            QCoreApplication::processEvents();
        }
        delete caller;
        return reply;
    }
};

// Each request is carried out on the engine's thread and answered to its caller.
TEST_F(ControlSocket, RequestsReachTheEngineThreadAndAreAnswered)
{
    QThread::msleep(100); // the socket listens once its thread has started
    const ControlReply started = send(EmergencyStart{});
    EXPECT_TRUE(started.ok);
    EXPECT_EQ(started.message, "好");
    EXPECT_TRUE(send(EmergencyStop{}).ok);
    EXPECT_EQ(handled, QStringList({"start", "stop"}));
    EXPECT_TRUE(onMainThread);
}

// A line too long is refused unread, and so is a line that is not a request: the engine hears
// of neither.
TEST_F(ControlSocket, ALineTooLongOrNotARequestIsRefused)
{
    QThread::msleep(100);
    // The first line has no newline at all, so its refusal cannot depend on the line ever ending.
    for (const QByteArray& line : {QByteArray(kControlLineLimit + 100, 'x'), QByteArray("{}\n")}) {
        QByteArray answer;
        QThread* caller = QThread::create([&] {
            QLocalSocket socket;
            socket.connectToServer(homeSocketPath(home.path(), QStringLiteral("control")));
            if (!socket.waitForConnected(3000)) {
                return;
            }
            socket.write(line);
            socket.waitForBytesWritten(3000);
            const QDeadlineTimer deadline(3000);
            // Waiting in steps of 100 ms lets the loop notice a newline, a closed socket or the 3
            // second deadline.
            while (!answer.contains('\n') && !deadline.hasExpired() &&
                   socket.state() == QLocalSocket::ConnectedState) {
                socket.waitForReadyRead(100);
                answer += socket.readAll();
            }
        });
        caller->start();
        while (!caller->wait(10)) {
            QCoreApplication::processEvents();
        }
        delete caller;
        const ControlReply reply = parseReplyLine(answer);
        EXPECT_FALSE(reply.ok) << answer.toStdString();
        EXPECT_FALSE(reply.message.isEmpty());
    }
    EXPECT_TRUE(handled.isEmpty());
}

// Callers that connect and say nothing cannot keep a real request out: the oldest is dropped.
TEST_F(ControlSocket, IdleCallersDoNotKeepARequestOut)
{
    QThread::msleep(100);
    // Holding the sockets here keeps all 20 connections open while the real request is sent as the
    // 21st.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(homeSocketPath(home.path(), QStringLiteral("control")));
        ASSERT_TRUE(idle.back()->waitForConnected(1000));
    }
    const ControlReply reply = send(EmergencyStart{});
    EXPECT_TRUE(reply.ok) << reply.message.toStdString();
    EXPECT_EQ(handled, QStringList{"start"});
}
