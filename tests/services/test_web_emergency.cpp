#include "office_page.h"
#include "raw_http.h"

#include <QJsonDocument>

using namespace quorlin;
using namespace quorlin::test;

namespace {

QJsonObject bodyOf(const QByteArray& answer)
{
    return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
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

} // namespace

// The status tells the emergency as the engine changes it, with why it cannot be heard.
TEST_F(OfficeEmergency, TheStatusShowsTheEmergencyAsItChanges)
{
    const auto emergency = [&] { return bodyOf(ask(get("status"))).value("emergency").toObject(); };
    EXPECT_EQ(emergency(), QJsonObject({{"on", false}, {"problem", ""}}));

    page.engine.startEmergency({page.dir.filePath("警报.mp3")}, "网页");
    EXPECT_EQ(emergency(), QJsonObject({{"on", true}, {"problem", ""}}));

    page.engine.startEmergency({}, "网页"); // nothing left to play
    EXPECT_EQ(emergency(), QJsonObject({{"on", true},
                                        {"problem", "紧急广播无法播放：没有可播放的警报声音"}}));

    page.engine.stopEmergency("网页");
    EXPECT_EQ(emergency(), QJsonObject({{"on", false}, {"problem", ""}}));
}
