/*
 * Sends hand-built HTTP requests to the office page's emergency endpoint and checks both the
 * answer and what reached the station. The fixture logs in first and keeps the session cookie and
 * the CSRF token, so a test can leave out or alter either one. One test runs a table of requests
 * against a host that records what it was asked and can be set to refuse. The other changes the
 * engine directly and reads the result back through the status request.
 */
#include "office_page.h"
#include "raw_http.h"

#include <QJsonDocument>

using namespace quorlin;
using namespace quorlin::test;

namespace {

QJsonObject bodyOf(const QByteArray& answer)
{
    // The 4 skips the blank line that ends the headers. An answer without a JSON object after it
    // gives an empty object, so the caller's comparison fails instead of the parse.
    return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
}

QByteArray postRequest(const QByteArray& headers, const QJsonObject& body)
{
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Each header passed in must end with its own CRLF, as Content-Length follows directly. The
    // length counts UTF-8 bytes, not characters: 500 of 撤 take 1500.
    return "POST /api/emergency HTTP/1.1\r\n" + headers +
           "Content-Length: " + QByteArray::number(json.size()) + "\r\n\r\n" + json;
}

// The office page with a browser logged in: its session cookie and its CSRF token.
class OfficeEmergency : public ::testing::Test
{
protected:
    PageHere page;
    QByteArray cookie;
    QByteArray csrf;

    void SetUp() override
    {
        const QByteArray login = ask(loginRequest(kPassword));
        const qsizetype at = login.indexOf("quorlin_session=");
        ASSERT_GE(at, 0) << login.toStdString();
        // Keeps name=value and drops the attributes after the first semicolon, so it can be sent
        // back as it is. It must be set before the session request below, which reads it through
        // get().
        cookie = login.mid(at, login.indexOf(';', at) - at);
        csrf = bodyOf(ask(get("session"))).value("csrf").toString().toLatin1();
        ASSERT_FALSE(csrf.isEmpty());
    }
    // One request on a connection of its own, answered while this thread serves.
    QByteArray ask(const QByteArray& request)
    {
        return whileServing([&] {
            RawClient client(page.port);
            client.send(request);
            return client.readAnswer(10000);
        });
    }
    QByteArray get(const QByteArray& path)
    {
        return "GET /api/" + path + " HTTP/1.1\r\nCookie: " + cookie + "\r\n\r\n";
    }
};

const QJsonObject kStart{{"action", "start"}, {"confirm", true}};
const QJsonObject kStop{{"action", "stop"}};

// The request is taken by value, so kStart stays as it was for the other cases. A key already
// there is replaced: "confirm" set to false leaves one "confirm".
QJsonObject with(QJsonObject request, const QString& key, const QJsonValue& value)
{
    request.insert(key, value);
    return request;
}

} // namespace

// Starting sounds the alarm everywhere and holds every bell: it needs the session, the token and
// the page's confirm step; its text is bounded. Stopping needs the session and the token.
TEST_F(OfficeEmergency, StartNeedsTheSessionTheTokenAndTheConfirmStep)
{
    const QString longest(500, u'撤');
    const struct
    {
        const char* what;
        bool session;
        QByteArray token; // "ours": the session's own
        QJsonObject request;
        int status;
        // Empty when the page must refuse by itself. "start  网页" has two spaces because the text
        // between them is empty.
        QStringList asked; // of the station
        QString error;     // what the refusal says
        QString refusal;   // the station's, when it refuses
    } cases[] = {
        {"no session", false, "ours", kStart, 401, {}, "请先登录"},
        {"no token", true, "", kStart, 403, {}, "X-CSRF-Token"},
        {"another session's token", true, "0123456789abcdef", kStart, 403, {}, "X-CSRF-Token"},
        {"stop without a token", true, "", kStop, 403, {}, "X-CSRF-Token"},
        {"not confirmed", true, "ours", {{"action", "start"}}, 400, {}, "请先确认"},
        {"confirm false", true, "ours", with(kStart, "confirm", false), 400, {}, "请先确认"},
        {"confirm as text", true, "ours", with(kStart, "confirm", "true"), 400, {}, "请先确认"},
        {"a text of 501", true, "ours", with(kStart, "text", longest + u'撤'), 400, {}, "500 字"},
        {"a text that is a number", true, "ours", with(kStart, "text", 5), 400, {}, "text"},
        {"a text of 501, unconfirmed", true, "ours",
         {{"action", "start"}, {"text", longest + u'撤'}}, 400, {}, "500 字"},
        {"no action", true, "ours", {{"confirm", true}}, 400, {}, "action"},
        {"another action", true, "ours", with(kStart, "action", "pause"), 400, {}, "action"},
        {"confirmed", true, "ours", kStart, 200, {"start  网页"}},
        {"a text of 500", true, "ours", with(kStart, "text", longest), 200,
         {"start " + longest + " 网页"}},
        {"stop", true, "ours", kStop, 200, {"stop 网页"}},
        {"the station refuses", true, "ours", kStart, 409, {"start  网页"}, "找不到警报声音文件",
         "找不到警报声音文件：/铃声/紧急警报.mp3"},
    };
    for (const auto& c : cases) {
        // All cases share one host, so its record and its refusal are set afresh each time.
        page.host.emergencies.clear();
        page.host.emergencyRefusal = c.refusal;
        QByteArray headers;
        if (c.session) {
            headers += "Cookie: " + cookie + "\r\n";
        }
        // An empty token sends no header at all, not an empty one.
        if (!c.token.isEmpty()) {
            headers += "X-CSRF-Token: " + (c.token == "ours" ? csrf : c.token) + "\r\n";
        }
        const QByteArray answer = ask(postRequest(headers, c.request));
        EXPECT_EQ(statusOf(answer), c.status) << c.what << ": " << answer.toStdString();
        EXPECT_EQ(page.host.emergencies, c.asked) << c.what;
        const QJsonObject body = bodyOf(answer);
        if (c.status == 200) {
            EXPECT_EQ(body, QJsonObject({{"ok", true}})) << c.what;
        } else {
            // For the 409 case this shows that the station's own reason reaches the browser.
            EXPECT_TRUE(body.value("error").toString().contains(c.error))
                << c.what << ": " << body.value("error").toString().toStdString();
        }
    }
}

// The status tells the emergency as the engine changes it, with why it cannot be heard.
TEST_F(OfficeEmergency, TheStatusShowsTheEmergencyAsItChanges)
{
    const auto emergency = [&] { return bodyOf(ask(get("status"))).value("emergency").toObject(); };
    EXPECT_EQ(emergency(), QJsonObject({{"on", false}, {"problem", ""}}));

    page.engine.startEmergency({page.dir.filePath("警报.mp3")}, "网页");
    EXPECT_EQ(emergency(), QJsonObject({{"on", true}, {"problem", ""}}));

    // Starting again with no files leaves the emergency on and only adds the problem; the stop
    // below clears both.
    page.engine.startEmergency({}, "网页"); // nothing left to play
    EXPECT_EQ(emergency(), QJsonObject({{"on", true},
                                        {"problem", "紧急广播无法播放：没有可播放的警报声音"}}));

    page.engine.stopEmergency("网页");
    EXPECT_EQ(emergency(), QJsonObject({{"on", false}, {"problem", ""}}));
}
