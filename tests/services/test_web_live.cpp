#include "office_page.h"
#include "raw_http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QtEndian>

using namespace quorlin;
using namespace quorlin::test;

namespace {

QJsonObject bodyOf(const QByteArray& answer)
{
    return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
}

bool serveUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

// A browser at the office page as it opens the live announcement's socket, and what it hears.
struct Speaker
{
    QWebSocket socket;
    QStringList texts;
    bool open = false;
    bool closed = false;

    Speaker()
    {
        QObject::connect(&socket, &QWebSocket::connected, [this] { open = true; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { texts.append(text); });
    }
    void say(const QJsonObject& hello)
    {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(hello).toJson()));
    }
    QString lastError() const
    {
        return texts.isEmpty()
                   ? QString()
                   : QJsonDocument::fromJson(texts.last().toUtf8()).object().value("error").toString();
    }
};

// The office page with a browser logged in: its session cookie and its CSRF token.
class OfficeLive : public ::testing::Test
{
protected:
    PageHere page;
    QByteArray cookie;
    QByteArray csrf;

    void SetUp() override
    {
        const QByteArray login = whileServing([&] {
            RawClient client(page.port);
            client.send(loginRequest(kPassword));
            return client.readAnswer(10000);
        });
        const qsizetype at = login.indexOf("quorlin_session=");
        ASSERT_GE(at, 0) << login.toStdString();
        cookie = login.mid(at, login.indexOf(';', at) - at);
        const QByteArray session = whileServing([&] {
            RawClient client(page.port);
            client.send("GET /api/session HTTP/1.1\r\nCookie: " + cookie + "\r\n\r\n");
            return client.readAnswer(10000);
        });
        csrf = bodyOf(session).value("csrf").toString().toLatin1();
        ASSERT_FALSE(csrf.isEmpty());
    }
    QByteArray ownOrigin() const { return "http://127.0.0.1:" + QByteArray::number(page.port); }
    void connect(Speaker& speaker, const QByteArray& sessionCookie, const QByteArray& origin,
                 const QByteArray& token, const QString& path = QStringLiteral("/api/live"))
    {
        QNetworkRequest request(
            QUrl(QStringLiteral("ws://127.0.0.1:%1%2?csrf=%3").arg(page.port).arg(path, token)));
        if (!sessionCookie.isEmpty()) {
            request.setRawHeader("Cookie", sessionCookie);
        }
        if (!origin.isEmpty()) {
            request.setRawHeader("Origin", origin);
        }
        speaker.socket.open(request);
    }
    // Opened with the session, the page's origin and its token, and the zones named.
    void speak(Speaker& speaker, const QJsonObject& hello = {{"zones", QJsonArray()},
                                                             {"rate", 16000}})
    {
        connect(speaker, cookie, ownOrigin(), csrf);
        ASSERT_TRUE(serveUntil([&] { return speaker.open; })) << speaker.socket.errorString().toStdString();
        speaker.say(hello);
        ASSERT_TRUE(serveUntil([&] { return !speaker.texts.isEmpty(); }));
    }
    // The stream the zones' players read, as one of them.
    QString item() const
    {
        const QString start = page.host.lives.value(0);
        return start.section(u' ', 1, 1);
    }
};

// The socket would hold the bells' zones: it needs the page's session, its origin (a browser
// lets any site open a WebSocket here with the cookie) and the token, refused before the upgrade,
// so nothing reaches the station.
TEST_F(OfficeLive, OpensOnlyWithTheSessionThePagesOriginAndTheToken)
{
    const struct
    {
        const char* what;
        bool session;
        QByteArray origin; // "ours": the page's own
        QByteArray token;  // "ours": the session's
        QString path;
        int status;
    } cases[] = {
        {"no session", false, "ours", "ours", "/api/live", 401},
        {"another site", true, "http://evil.example", "ours", "/api/live", 403},
        {"the port's other scheme", true, "https://127.0.0.1", "ours", "/api/live", 403},
        {"no origin", true, "", "ours", "/api/live", 403},
        {"no token", true, "ours", "", "/api/live", 403},
        {"a wrong token", true, "ours", "0123456789abcdef0123456789abcdef", "/api/live", 403},
        {"another path", true, "ours", "ours", "/api/status", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Speaker speaker;
        bool failed = false;
        QObject::connect(&speaker.socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), [&] { failed = true; });
        connect(speaker, c.session ? cookie : QByteArray(),
                c.origin == "ours" ? ownOrigin() : c.origin, c.token == "ours" ? csrf : c.token,
                c.path);
        ASSERT_TRUE(serveUntil([&] { return failed || speaker.open; }));
        EXPECT_FALSE(speaker.open);
        EXPECT_TRUE(speaker.socket.errorString().contains(QString::number(c.status)))
            << speaker.socket.errorString().toStdString();
    }
    EXPECT_TRUE(page.host.lives.isEmpty());
}

// The zones named go to the station with the relay's stream; the samples reach every player
// that reads it, after its header, as the Sun format has them (big-endian); when the browser
// closes, the station stops.
TEST_F(OfficeLive, TheSoundReachesEveryPlayerUntilTheBrowserCloses)
{
    page.host.schoolZones = {{QStringLiteral("教学楼"), {}}, {QStringLiteral("操场"), {}}};
    Speaker speaker;
    speak(speaker, {{"zones", QJsonArray{"教学楼", "操场"}}, {"rate", 48000}});
    ASSERT_EQ(speaker.texts.value(0), QStringLiteral("{\"live\":true}"));
    ASSERT_EQ(page.host.lives.size(), 1);
    EXPECT_TRUE(page.host.lives[0].endsWith(QStringLiteral(" 网页 教学楼,操场"))) << page.host.lives[0].toStdString();
    ASSERT_TRUE(item().startsWith(u"unix://"));

    QLocalSocket players[2];
    for (QLocalSocket& player : players) {
        player.connectToServer(item().mid(7));
        ASSERT_TRUE(serveUntil([&] { return player.bytesAvailable() >= 24; }));
        const QByteArray header = player.read(24);
        EXPECT_EQ(header.left(4), ".snd");
        EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 16), 48000u);
        EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 20), 1u);
    }
    speaker.socket.sendBinaryMessage(QByteArray("\x01\x02\x03\x04", 4));
    for (QLocalSocket& player : players) {
        ASSERT_TRUE(serveUntil([&] { return player.bytesAvailable() >= 4; }));
        EXPECT_EQ(player.readAll(), QByteArray("\x02\x01\x04\x03", 4));
    }
    speaker.socket.close();
    ASSERT_TRUE(serveUntil([&] { return page.host.lives.size() == 2; }));
    EXPECT_EQ(page.host.lives[1], QStringLiteral("stop 网页"));
    // The players' streams end once the station has stopped.
    EXPECT_TRUE(serveUntil([&] { return players[0].state() == QLocalSocket::UnconnectedState; }));
}

// One speaker at a time: a second browser is refused before its upgrade while the first speaks,
// and may speak once the first has closed.
TEST_F(OfficeLive, OneSpeakerAtATime)
{
    Speaker first;
    speak(first);
    Speaker second;
    bool failed = false;
    QObject::connect(&second.socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), [&] { failed = true; });
    connect(second, cookie, ownOrigin(), csrf);
    ASSERT_TRUE(serveUntil([&] { return failed || second.open; }));
    EXPECT_TRUE(second.socket.errorString().contains(u"409")) << second.socket.errorString().toStdString();

    first.socket.close();
    ASSERT_TRUE(serveUntil([&] { return page.host.lives.size() == 2; }));
    Speaker third;
    speak(third);
    EXPECT_EQ(third.texts.value(0), QStringLiteral("{\"live\":true}"));
}

// What the browser sends is bounded: its first message, each frame's size, how fast the sound
// comes. A breach ends the announcement and the browser is told why.
TEST_F(OfficeLive, EndsOnWhatBreaksItsBounds)
{
    page.host.schoolZones = {{QStringLiteral("教学楼"), {}}};
    const struct
    {
        const char* what;
        QJsonObject hello;
        QList<QByteArray> frames;
        QString error; // part of what the browser is told; "" when only closed
        QWebSocketProtocol::CloseCode code;
        bool started;
    } cases[] = {
        {"a rate the players are not fed", {{"rate", 44100}}, {}, "rate 应为", QWebSocketProtocol::CloseCodePolicyViolated, false},
        {"a zone the school lacks", {{"zones", QJsonArray{"食堂"}}, {"rate", 16000}}, {}, "没有名为“食堂”的分区", QWebSocketProtocol::CloseCodeNormal, false},
        {"zones that are not a list", {{"zones", "教学楼"}, {"rate", 16000}}, {}, "zones 应为", QWebSocketProtocol::CloseCodePolicyViolated, false},
        {"a frame over its size", {{"rate", 16000}}, {QByteArray(4098, 'x')}, "", QWebSocketProtocol::CloseCodeTooMuchData, true},
        {"sound far faster than it plays", {{"rate", 16000}}, QList<QByteArray>(40, QByteArray(4096, 'x')), "比播放快", QWebSocketProtocol::CloseCodePolicyViolated, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page.host.lives.clear();
        Speaker speaker;
        speak(speaker, c.hello);
        for (const QByteArray& frame : c.frames) {
            speaker.socket.sendBinaryMessage(frame);
        }
        ASSERT_TRUE(serveUntil([&] { return speaker.closed; }));
        EXPECT_TRUE(speaker.lastError().contains(c.error)) << speaker.lastError().toStdString();
        EXPECT_EQ(speaker.socket.closeCode(), c.code);
        ASSERT_TRUE(serveUntil([&] { return page.host.lives.size() == (c.started ? 2 : 0); }, 2000))
            << page.host.lives.join(u'|').toStdString();
        if (c.started) {
            EXPECT_EQ(page.host.lives[1], QStringLiteral("stop 网页"));
        }
    }
}

// The station ends it (an emergency, a failure, or it refuses to start): the browser is told why
// and its socket closes; a browser that falls silent is ended too.
TEST_F(OfficeLive, TheBrowserIsToldWhyItEnded)
{
    {
        page.host.liveRefusal = QStringLiteral("紧急广播中，不能讲话");
        Speaker speaker;
        speak(speaker);
        EXPECT_EQ(speaker.lastError(), page.host.liveRefusal);
        EXPECT_TRUE(serveUntil([&] { return speaker.closed; }));
        page.host.liveRefusal.clear();
    }
    {
        Speaker speaker;
        speak(speaker);
        page.host.liveEnded(QStringLiteral("紧急广播"));
        ASSERT_TRUE(serveUntil([&] { return speaker.closed; }));
        EXPECT_EQ(speaker.lastError(), QStringLiteral("讲话已结束：紧急广播"));
    }
    {
        page.host.lives.clear();
        Speaker speaker;
        speak(speaker);
        speaker.socket.sendBinaryMessage(QByteArray(640, '\0'));
        QElapsedTimer silent;
        silent.start();
        ASSERT_TRUE(serveUntil([&] { return speaker.closed; }, WebLive::kStallMs + 2000));
        EXPECT_GE(silent.elapsed(), WebLive::kStallMs * 9 / 10); // a coarse timer, 5% early at most
        EXPECT_TRUE(speaker.lastError().contains(u"中断")) << speaker.lastError().toStdString();
        EXPECT_EQ(page.host.lives.value(1), QStringLiteral("stop 网页"));
    }
}

} // namespace
