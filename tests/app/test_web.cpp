#include "core/gbk_text.h"
#include "core/zones.h"
#include "core/password_hash.h"
#include "headless_process.h"
#include "web_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kDemo = QStringLiteral(QUORLIN_DEMO);
// UTF-8 bytes with a space in them, so the tests also cover the form encoding of the login and the
// hashing of text beyond ASCII.
const QByteArray kPassword = "铃声 2026";

quint16 freePort()
{
    // Listening without a port number lets the system pick an unused one. The probe closes when
    // the function returns, which leaves the port for the program to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A copy of the demo home whose settings turn the web page on, with or without a password.
struct WebHome
{
    QTemporaryDir dir;
    // Set before the constructor body runs, which writes it into the settings. When a test passes
    // its own WebPort line, this number is not written, and the program does not listen on it on
    // the test's account.
    quint16 port = freePort();

    explicit WebHome(bool withPassword = true, const QString& moreSettings = {})
    {
        QDir(dir.path()).mkpath("铃声");
        for (const char* bell : {"预备.mp3", "上课.mp3", "下课.mp3"}) {
            QFile::copy(kDemo + "/铃声/" + bell, dir.filePath(QStringLiteral("铃声/") + bell));
        }
        QFile::copy(kDemo + "/春季作息表.INI", dir.filePath("春季作息表.INI"));
        QString settings = QStringLiteral("[SYSTEM]\r\n作息表=0\r\n");
        // A WebPort line from the test takes the place of the default one, so the file does not
        // hold the key twice.
        if (!moreSettings.contains(QStringLiteral("WebPort="))) {
            settings += QStringLiteral("WebPort=%1\r\n").arg(port);
        }
        if (withPassword) {
            // The hash is made from the text decoded out of the same bytes that login() sends, so
            // the two agree.
            settings += "Password=1\r\nciphertext=" +
                        quorlin::hashPassword(QString::fromUtf8(kPassword)) + "\r\n";
        }
        QFile file(dir.filePath("SystemConfiguration.DLL"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(quorlin::encodeStored(settings + moreSettings));
        }
    }
    // Reads the file afresh on each call, so it sees what the program has stored by then, not what
    // the constructor wrote. The multiline option lets ^ and $ match at single lines, and
    // trimmed() drops a carriage return left from the line ending. A key that is not there gives
    // an empty result. The key goes into the pattern unescaped, so it must hold no regular
    // expression signs.
    QByteArray setting(const QString& key) const
    {
        QFile file(dir.filePath("SystemConfiguration.DLL"));
        file.open(QIODevice::ReadOnly);
        const QString text = quorlin::decodeStored(file.readAll()).text;
        const QRegularExpression line("^" + key + "=(.*)$", QRegularExpression::MultilineOption);
        return line.match(text).captured(1).trimmed().toUtf8();
    }
};

// A logged-in browser: its cookie and CSRF token.
struct Browser
{
    // The order of the fields matters: loggedIn() fills them by position.
    quint16 port;
    QByteArray cookie;
    QByteArray csrf;

    HttpReply get(const QByteArray& path) const
    {
        return httpRequest(port, "GET", path, {}, {{"Cookie", cookie}});
    }
    HttpReply post(const QByteArray& path, const QByteArray& body) const
    {
        // Cookie and token are sent as they stand in the fields, so a test can copy a browser,
        // spoil one of them and see how that alone is answered.
        return httpRequest(port, "POST", path, body,
                           {{"Cookie", cookie}, {"X-CSRF-Token", csrf},
                            {"Content-Type", "application/json"}});
    }
    // Waits until today's history holds an event of that kind for that task.
    bool historyHas(const QString& kind, int task) const
    {
        // Asks again every 200 ms for up to 10 s, because an event may be recorded after the
        // request that caused it was answered. An older event of today with the same kind and task
        // matches as well, so on the shared program a test should wait for a pair that has not
        // occurred before.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            for (const QJsonValue e : get("/api/history").json()["events"].toArray()) {
                if (e["kind"] == kind && e["task"] == task) {
                    return true;
                }
            }
            QThread::msleep(200);
        }
        return false;
    }
};

HttpReply login(quint16 port, const QByteArray& password)
{
    // The reply is handed back unjudged, so the tests of wrong passwords can use this too. Percent
    // encoding keeps the space and the UTF-8 bytes whole in the form body.
    return httpRequest(port, "POST", "/login", "password=" + password.toPercentEncoding(),
                       {{"Content-Type", "application/x-www-form-urlencoded"}});
}

Browser loggedIn(quint16 port)
{
    const HttpReply reply = login(port, kPassword);
    // The part before the first semicolon is the name=value pair a browser sends back; Path,
    // Max-Age and the rest are instructions to the browser. The token starts empty because
    // /api/session, which supplies it, answers only once the cookie is there.
    Browser browser{port, reply.header("Set-Cookie").split(';').value(0), {}};
    browser.csrf = browser.get("/api/session").json()["csrf"].toString().toLatin1();
    return browser;
}

// One running program for the tests that share it; the login limit has a program of its own.
class WebApi : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The home must be complete before the program starts on it. Waiting for the line with the
        // address means that the first test already finds a listener.
        s_home = new WebHome;
        s_running = new Headless(s_home->dir);
        ASSERT_TRUE(s_running->waitFor("网页遥控已开启：http://127.0.0.1:")) << s_running->out().toStdString();
    }
    static void TearDownTestSuite()
    {
        // The program goes first, so that its folder is not removed from under it.
        delete s_running;
        delete s_home;
    }
    static quint16 port() { return s_home->port; }
    // Static because the test framework builds a new fixture object for each test, while the home
    // and the program have to outlive them.
    static WebHome* s_home;
    static Headless* s_running;
};
WebHome* WebApi::s_home = nullptr;
Headless* WebApi::s_running = nullptr;

} // namespace

TEST(WebPage, RefusesToStartWithoutAProgramPassword)
{
    const WebHome home(false);
    Headless running(home.dir);
    EXPECT_TRUE(running.waitFor("网页遥控未开启：请先在设置页启用密码保护并设置程序密码"))
        << running.out().toStdString();
    // The refusal has been printed by now, so a failed connection means that the page stayed off
    // and not that the program was still starting.
    EXPECT_EQ(httpRequest(home.port, "GET", "/").status, 0); // nobody listens
}

// A port out of range is refused aloud; 0 is how the settings file turns the page off, so it
// says nothing.
TEST(WebPage, SaysWhenWebPortIsNoPort)
{
    const struct
    {
        const char* port;
        bool refused;
    } cases[] = {{"-5", true}, {"abc", true}, {"70000", true}, {"0", false}};
    for (const auto& c : cases) {
        const WebHome home(true, QStringLiteral("WebPort=%1\r\n").arg(c.port));
        Headless running(home.dir);
        if (c.refused) {
            EXPECT_TRUE(running.waitFor(
                QStringLiteral("网页遥控未开启：WebPort “%1” 不是 1 到 65535 之间的端口号")
                    .arg(c.port)))
                << running.out().toStdString();
            continue;
        }
        // The sound output line shows that the program is up. The text looked for next is the
        // common start of the opened and the refused message, so neither may appear in the 2 s
        // that follow.
        ASSERT_TRUE(running.waitFor("声音输出")) << running.out().toStdString();
        // The page's start reports from its own thread: a refusal would follow within moments.
        EXPECT_FALSE(running.waitFor("网页遥控", 2000)) << c.port << running.out().toStdString();
    }
}

TEST(WebPage, ServesHttpsWithTheCertificateNamed)
{
    QTemporaryDir keys;
    const QString cert = keys.filePath("office.pem");
    const QString key = keys.filePath("office.key");
    QProcess openssl;
    // Makes a self-signed certificate good for one day, with its key unencrypted (-nodes) so that
    // no passphrase is asked for. A machine without openssl skips the test instead of failing it.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                              "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        GTEST_SKIP() << "openssl could not make a test certificate";
    }
    {
        // The certificate exists but the key path does not, so the pair cannot be loaded and the
        // page must stay off.
        const WebHome wrong(true, "WebCertificate=" + cert + "\r\nWebKey=" + cert + ".none\r\n");
        Headless running(wrong.dir);
        EXPECT_TRUE(running.waitFor("网页遥控未开启：证书")) << running.out().toStdString();
    }
    const WebHome home(true, "WebCertificate=" + cert + "\r\nWebKey=" + key + "\r\n");
    Headless running(home.dir);
    ASSERT_TRUE(running.waitFor(QStringLiteral("网页遥控已开启：https://127.0.0.1:%1/").arg(home.port)))
        << running.out().toStdString();
    EXPECT_EQ(httpRequest(home.port, "GET", "/", {}, {}, true).status, 200);
    const HttpReply reply =
        httpRequest(home.port, "POST", "/login", "password=" + kPassword.toPercentEncoding(),
                    {{"Content-Type", "application/x-www-form-urlencoded"}}, true);
    EXPECT_EQ(reply.status, 200);
    // Secure comes last in the cookie here. Over plain HTTP the cookie ends at Max-Age, as the
    // fixture's login test checks, since a browser would not send a Secure cookie back over plain
    // HTTP.
    EXPECT_TRUE(reply.header("Set-Cookie").endsWith("; Secure")) << reply.header("Set-Cookie").toStdString();
    EXPECT_EQ(httpRequest(home.port, "GET", "/").status, 0); // no plain HTTP beside it
}

TEST_F(WebApi, NothingUnderApiAnswersWithoutASessionAndPostsNeedTheToken)
{
    // The page itself loads without a login, and fetches nothing from elsewhere.
    const HttpReply page = httpRequest(port(), "GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.header("Content-Type").startsWith("text/html"));
    EXPECT_FALSE(page.body.contains("http:") || page.body.contains("https:"));
    EXPECT_EQ(httpRequest(port(), "GET", "/app.js").status, 200);

    // The order of the checks shows in the codes: a path that does not exist gives 401 and not
    // 404, and a POST without a token gives 401 and not 403. The session is looked at before the
    // path and the token, so a stranger does not learn which paths exist.
    for (const auto& [method, path] : {std::pair{"GET", "/api/status"}, {"GET", "/api/session"},
                                       {"GET", "/api/plan"}, {"POST", "/api/stop"},
                                       {"POST", "/api/play"}, {"GET", "/api/nothing"}}) {
        EXPECT_EQ(httpRequest(port(), method, path).status, 401) << method << ' ' << path;
        // A cookie of the right name with a made-up session counts as no session.
        EXPECT_EQ(httpRequest(port(), method, path, {}, {{"Cookie", "quorlin_session=00ff"}}).status,
                  401)
            << method << ' ' << path;
    }
    const HttpReply wrong = login(port(), "铃声 2027");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_TRUE(wrong.header("Set-Cookie").isEmpty());

    const HttpReply right = login(port(), kPassword);
    ASSERT_EQ(right.status, 200);
    const QByteArray cookie = right.header("Set-Cookie");
    // The session is 32 hex digits, 128 bits, and lasts 43200 s, which is 12 hours. The pattern is
    // anchored at both ends, so an attribute added to the cookie or taken from it fails here.
    EXPECT_TRUE(QRegularExpression("^quorlin_session=[0-9a-f]{32}; Path=/; HttpOnly; "
                                   "SameSite=Strict; Max-Age=43200$")
                    .match(QString::fromLatin1(cookie))
                    .hasMatch())
        << cookie.toStdString();
    Browser browser = loggedIn(port());
    EXPECT_EQ(browser.csrf.size(), 32);
    EXPECT_NE(browser.cookie, cookie.split(';')[0]); // each login its own session

    // The cookie stays valid in both copies, so the 403 comes from the token alone. The wrong
    // token has the proper 32 characters and is refused for its value, not its length.
    Browser noToken = browser;
    noToken.csrf.clear();
    EXPECT_EQ(noToken.post("/api/stop", {}).status, 403);
    Browser wrongToken = browser;
    wrongToken.csrf = QByteArray(32, 'a');
    EXPECT_EQ(wrongToken.post("/api/stop", {}).status, 403);
    EXPECT_EQ(browser.post("/api/stop", {}).status, 200);

    // Logging out takes the cookie without a token. The browser object keeps its old cookie and
    // token afterwards, so the 401s show that the session has ended in the program and not just in
    // the browser.
    EXPECT_EQ(httpRequest(port(), "POST", "/logout", {}, {{"Cookie", browser.cookie}}).status, 200);
    EXPECT_EQ(browser.get("/api/status").status, 401);
    EXPECT_EQ(browser.post("/api/stop", {}).status, 401);
}

TEST_F(WebApi, StatusPlanTasksAndTimetablesAsTheCommandLineShowsThem)
{
    const Browser browser = loggedIn(port());
    const QJsonObject status = browser.get("/api/status").json();
    EXPECT_EQ(status["running"], true);
    EXPECT_EQ(status["timetable"], "春季作息表");
    const QString kind = status["day"]["kind"].toString();
    // The demo rings Monday to Friday.
    const int weekday = QDate::currentDate().dayOfWeek();
    EXPECT_EQ(kind, weekday <= 5 ? "schoolDay" : "dayOff");
    EXPECT_TRUE(status.contains("countdown") && status.contains("weather"));
    EXPECT_EQ(status["calendarNotice"], ""); // the statutory days are not used here

    const HttpReply plan = browser.get("/api/plan?date=2026-12-14"); // a Monday
    ASSERT_EQ(plan.status, 200);
    QStringList lines;
    for (const QJsonValue f : plan.json()["firings"].toArray()) {
        QStringList zones;
        for (const QJsonValue zone : f["zones"].toArray()) {
            zones.append(zone.toString());
        }
        // Builds the tab-separated line that --plan prints, so the two plans compare as text.
        // List, name and zones go in through one arg() call, which keeps a percent sign in a name
        // from being taken for a placeholder.
        lines.append(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                         .arg(f["time"].toString())
                         .arg(f["task"].toInt())
                         .arg(f["list"].toString(), f["name"].toString(), quorlin::zonesCaption(zones)));
        EXPECT_EQ(f["rung"], false);
    }
    QProcess planned;
    // A second process on the same home, which prints the plan for that date and ends while the
    // shared program keeps running.
    planned.start(QStringLiteral(QUORLIN_HEADLESS_BIN),
                  {"--home", s_home->dir.path(), "--plan", "2026-12-14"});
    ASSERT_TRUE(planned.waitForFinished(60000));
    EXPECT_EQ(lines, QString::fromUtf8(planned.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts));
    // The count keeps two empty plans from passing as equal. The day before, 2026-12-13, is a
    // Sunday and has no bells.
    EXPECT_EQ(lines.size(), 18);
    EXPECT_TRUE(browser.get("/api/plan?date=2026-12-13").json()["firings"].toArray().isEmpty());

    const QJsonObject tasks = browser.get("/api/tasks").json();
    EXPECT_EQ(tasks["header"].toArray().size(), 50); // the hidden column left out
    ASSERT_EQ(tasks["rows"].toArray().size(), 5);
    // Rows count from 0 and task numbers from 1: rows[1] is the task that /api/play and the
    // history call 2.
    EXPECT_EQ(tasks["rows"][1][1], "上课铃声");
    EXPECT_EQ(tasks["rows"][1][2], "上课.mp3");

    const QJsonObject timetables = browser.get("/api/timetables").json();
    EXPECT_EQ(timetables["names"][0], "春季作息表");
    EXPECT_EQ(timetables["active"], 0);
}

TEST_F(WebApi, PlayNowRingsTheTaskAndStopEndsIt)
{
    const Browser browser = loggedIn(port());
    ASSERT_EQ(browser.post("/api/play", R"({"task": 2})").status, 200);
    // Waiting for the event first means that the status below is read after the play was recorded.
    EXPECT_TRUE(browser.historyHas("played-now", 2));
    const QJsonObject status = browser.get("/api/status").json();
    EXPECT_EQ(status["playing"]["task"], 2) << QJsonDocument(status).toJson().toStdString();
    EXPECT_EQ(status["playing"]["name"], "上课铃声");
    EXPECT_TRUE(s_running->waitFor("正在播放:上课.mp3")); // heard before it is stopped

    ASSERT_EQ(browser.post("/api/stop", {}).status, 200);
    EXPECT_TRUE(browser.historyHas("stopped", 2));
    EXPECT_TRUE(browser.get("/api/status").json()["playing"].isNull());

    // As the page does it: by the task's identity, which a task no longer there does not have.
    const QString id = browser.get("/api/tasks").json()["ids"][3].toString();
    ASSERT_EQ(browser.post("/api/play", QStringLiteral(R"({"id": "%1"})").arg(id).toUtf8()).status,
              200);
    EXPECT_TRUE(browser.historyHas("played-now", 4));
    // An identity that is well formed but unknown is 404 rather than 400: the request is sound,
    // and the page showing it is out of date.
    const HttpReply gone = browser.post("/api/play", R"({"id": "0123456789abcdef"})");
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.json()["error"], "这个任务已不在当前作息表中，请刷新页面");
    ASSERT_EQ(browser.post("/api/stop", {}).status, 200);
}

TEST_F(WebApi, BadRequestsAre400WithAMessage)
{
    const Browser browser = loggedIn(port());
    const struct
    {
        const char* path;
        const char* body;
    } cases[] = {
        {"/api/play", "{\"task\": "},      {"/api/play", "[2]"},
        {"/api/play", ""},                 {"/api/play", R"({"task": 0})"},
        {"/api/play", R"({"task": 6})"},   {"/api/play", R"({"task": "2"})"},
        {"/api/play", R"({"task": 1.5})"}, {"/api/running", R"({"on": "yes"})"},
        {"/api/running", "{}"},            {"/api/timetable", R"({"index": -1})"},
        {"/api/timetable", R"({"index": 99})"},
        {"/api/temporary", R"({"on": true, "weekday": 8})"},
        {"/api/temporary", R"({"weekday": 2})"},
        {"/api/calendar", R"({"date": "2026-02-30", "kind": "off"})"},
        {"/api/calendar", R"({"date": "2026-12-14", "kind": "holiday"})"},
        {"/api/calendar", R"({"date": "2026-12-14", "kind": "make-up"})"},
        {"/api/calendar", R"({"date": "2026-12-14", "kind": "off", "name": "a;b"})"},
    };
    for (const auto& c : cases) {
        const HttpReply reply = browser.post(c.path, c.body);
        EXPECT_EQ(reply.status, 400) << c.path << ' ' << c.body;
        EXPECT_FALSE(reply.json()["error"].toString().isEmpty()) << c.path << ' ' << c.body;
    }
    for (const char* path : {"/api/plan?date=2026-02-30", "/api/history?date=tomorrow"}) {
        EXPECT_EQ(browser.get(path).status, 400) << path;
    }
    // Two of the bodies matter here: "yes" and a missing "on" would both read as false if taken
    // loosely, and scheduling would have stopped.
    EXPECT_EQ(browser.get("/api/status").json()["running"], true); // nothing changed
}

TEST_F(WebApi, SchedulingTimetableAndTemporaryPlayTakeTheProgramsOwnPaths)
{
    const Browser browser = loggedIn(port());
    ASSERT_EQ(browser.post("/api/running", R"({"on": false})").status, 200);
    EXPECT_EQ(browser.get("/api/status").json()["running"], false);
    // Task 0 stands for an event that belongs to no task, since tasks count from 1.
    EXPECT_TRUE(browser.historyHas("scheduling-stopped", 0));
    ASSERT_EQ(browser.post("/api/running", R"({"on": true})").status, 200);
    EXPECT_EQ(browser.get("/api/status").json()["running"], true);

    // Another timetable is stored as the chooser stores it and loaded (it has no file: empty).
    const QJsonArray names = browser.get("/api/timetables").json()["names"].toArray();
    ASSERT_EQ(browser.post("/api/timetable", R"({"index": 1})").status, 200);
    // Read from the settings file on disk, so the choice is shown to be stored and not just held
    // in memory.
    EXPECT_EQ(s_home->setting("作息表"), "1");
    EXPECT_EQ(browser.get("/api/status").json()["timetable"], names[1]);
    EXPECT_EQ(browser.get("/api/tasks").json()["rows"].toArray().size(), 0);
    // Puts the demo timetable back, because the other tests of the fixture count on its five
    // tasks.
    ASSERT_EQ(browser.post("/api/timetable", R"({"index": 0})").status, 200);
    EXPECT_EQ(browser.get("/api/tasks").json()["rows"].toArray().size(), 5);

    ASSERT_EQ(browser.post("/api/temporary", R"({"on": true, "weekday": 2})").status, 200);
    EXPECT_EQ(s_home->setting("班休替换作息表"), "1");
    QJsonObject status = browser.get("/api/status").json();
    EXPECT_EQ(status["day"].toObject()["kind"], "temporaryPlay");
    EXPECT_EQ(status["temporaryWeekday"], 2);
    ASSERT_EQ(browser.post("/api/temporary", R"({"on": false})").status, 200);
    status = browser.get("/api/status").json();
    EXPECT_EQ(status["temporary"], false);
    // What the day returns to depends on the weekday the test runs on, so the check is only that
    // the temporary play is over.
    EXPECT_NE(status["day"].toObject()["kind"], "temporaryPlay");

    // Silent hours written by hand are shown, and kept through the page's own edits.
    {
        QFile calendar(s_home->dir.filePath("校历.INI"));
        ASSERT_TRUE(calendar.open(QIODevice::WriteOnly));
        // Written past the program while it runs; the next request must show it. The line reads
        // date=from-to;name, and a time without seconds comes back with them, 08:30 as 08:30:00.
        calendar.write(quorlin::encodeStored(u"[静音]\r\n2030-06-07=08:30-11:30;高考\r\n"));
    }
    const QJsonArray silences = browser.get("/api/calendar").json()["silences"].toArray();
    ASSERT_EQ(silences.size(), 1);
    EXPECT_EQ(silences[0].toObject()["from"], "08:30:00");
    EXPECT_EQ(silences[0].toObject()["name"], QStringLiteral("高考"));

    // Today marked as a day off goes into the school's calendar and is in force at once.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The raw string pieces carry the quotes around the date. For 2026-12-14 the body would be
    // {"date": "2026-12-14", "kind": "off", "name": "运动会"}.
    ASSERT_EQ(browser.post("/api/calendar",
                           (R"({"date": ")" + today + R"(", "kind": "off", "name": "运动会"})").toUtf8())
                  .status,
              200);
    const QJsonObject day = browser.get("/api/status").json()["day"].toObject();
    // An entry sent as "off" shows as "holiday" in the status, which tells it from "dayOff", an
    // ordinary day without bells. The check therefore holds on a weekend too.
    EXPECT_EQ(day["kind"], "holiday");
    EXPECT_TRUE(day["text"].toString().contains(QStringLiteral("运动会")));
    EXPECT_TRUE(QFileInfo::exists(s_home->dir.filePath("校历.INI")));

    // Another day off on the same date replaces the first; a make-up day inside a break the
    // school set takes effect over it, and an entry is removed by its dates and kind.
    ASSERT_EQ(browser.post("/api/calendar",
                           (R"({"date": ")" + today + R"(", "kind": "off", "name": "校庆"})").toUtf8())
                  .status,
              200);
    const QJsonArray entries = browser.get("/api/calendar").json()["entries"].toArray();
    ASSERT_EQ(entries.size(), 1);
    // Two edits have rewritten the calendar by now, and the silence written by hand has to have
    // come through both.
    EXPECT_EQ(browser.get("/api/calendar").json()["silences"].toArray().size(), 1);
    EXPECT_EQ(entries[0].toObject()["name"], QStringLiteral("校庆"));
    EXPECT_EQ(entries[0].toObject()["first"], today);
    // An entry is named by its first and last date, which are the same for a single day.
    const HttpReply remove = browser.post(
        "/api/calendar/remove", (R"({"first": ")" + today + R"(", "last": ")" + today +
                                 R"(", "kind": "off"})").toUtf8());
    ASSERT_EQ(remove.status, 200);
    EXPECT_TRUE(browser.get("/api/calendar").json()["entries"].toArray().isEmpty());
    EXPECT_EQ(browser
                  .post("/api/calendar/remove",
                        R"({"first": "2026-01-01", "last": "2026-01-01", "kind": "off"})")
                  .status,
              404);
    EXPECT_NE(browser.get("/api/status").json()["day"].toObject()["kind"], "holiday");
    // In a raw string \r stays two characters, which the JSON parser turns into a carriage return.
    // The calendar file is read line by line, so such a name would break its entry in two.
    const HttpReply control = browser.post(
        "/api/calendar", (R"({"date": ")" + today + R"(", "kind": "off", "name": "a\rb"})").toUtf8());
    EXPECT_EQ(control.status, 400);
    EXPECT_TRUE(browser.get("/api/calendar").json()["entries"].toArray().isEmpty());

    // A day off that a longer run of make-up days would override is refused with what is there.
    {
        QFile file(s_home->dir.filePath("校历.INI"));
        // Opening for writing empties the file, so the silence from before is gone and the two
        // make-up days are its whole content.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(quorlin::encodeStored(QStringLiteral("[上课]\r\n2027-03-06=1;\r\n2027-03-07=1;\r\n")));
    }
    const HttpReply clash =
        browser.post("/api/calendar", R"({"date": "2027-03-06", "kind": "off"})");
    EXPECT_EQ(clash.status, 409);
    EXPECT_TRUE(clash.json()["error"].toString().contains(QStringLiteral("上课（按星期一作息）")))
        << clash.body.toStdString();
    // The two neighbouring days with the same weekday read back as one entry. A count of 1 also
    // shows that the refused day off was not added.
    EXPECT_EQ(browser.get("/api/calendar").json()["entries"].toArray().size(), 1);

    // None of this reads as an edit from outside.
    EXPECT_FALSE(s_running->out().contains("设置已重新载入")) << s_running->out().toStdString();
}

TEST(WebLogin, FiveFailuresInAMinuteShutTheDoorForAMinute)
{
    const WebHome home;
    Headless running(home.dir);
    ASSERT_TRUE(running.waitFor("网页遥控已开启"));
    // The five wrong guesses still get the ordinary 401; the limit shows from the sixth attempt
    // on. They have to fall within one minute, so nothing slow belongs in this loop.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(login(home.port, "guess" + QByteArray::number(i)).status, 401) << i;
    }
    const HttpReply blocked = login(home.port, kPassword); // even the right one
    EXPECT_EQ(blocked.status, 429);
    // The wait is given in seconds, the full minute. The missing cookie below shows that the
    // correct password opened no session behind the refusal.
    EXPECT_EQ(blocked.header("Retry-After"), "60");
    EXPECT_FALSE(blocked.json()["error"].toString().isEmpty());
    EXPECT_TRUE(blocked.header("Set-Cookie").isEmpty());
}
