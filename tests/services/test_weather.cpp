/*
 * Tests the weather gate from the place file to the answer whether playing is permitted. The pure
 * steps come first: place lists parsed from the file's text, names turned into pinyin, a page's
 * charset found, and its weather text cut out and judged against flagged words. The fixture then
 * runs the whole path over a real socket: a county's name and code become a page's path, a local
 * server sends the page, and the service reports found or failed. Server and service live on the
 * test's thread, so nothing moves until a spy's wait runs the event loop.
 */
#include "core/atomic_file.h"
#include "core/gbk_text.h"
#include "services/weather/pinyin.h"
#include "services/weather/place_codes.h"
#include "services/weather/weather_service.h"
#include "services/weather/weather_text.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

QString fixtureText()
{
    QFile file(QStringLiteral(QUORLIN_SERVICE_FIXTURES "/places.txt"));
    file.open(QIODevice::ReadOnly);
    return decodeStored(file.readAll()).text;
}

// Flattens counties to "name=code" so one list comparison checks names, codes and order together,
// and a failure prints all three. A county without a name still shows its code, as in "=130203".
QStringList names(const QList<County>& counties)
{
    QStringList list;
    for (const County& c : counties) {
        list.append(c.name + u'=' + QString::number(c.code));
    }
    return list;
}

// A web server on 127.0.0.1: each path gets its page, after its delay; unknown paths hang. A
// trickling page sends its headers and `trickleFrom` bytes, then one more byte every `trickleMs`.
class WeatherServer : public QTcpServer
{
public:
    // Only the body has no default. An empty contentType leaves the header line out, and
    // trickleFrom counts only when trickleMs is not 0.
    struct Page
    {
        QByteArray body;
        int delayMs = 0;
        QByteArray contentType = {};
        int trickleMs = 0;
        qsizetype trickleFrom = 0;
    };
    QHash<QByteArray, Page> pages;
    // A path is noted before it is looked up, so requests that hang are in the list too. An empty
    // list therefore shows that no request reached the server.
    QList<QByteArray> requested;

    WeatherServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* client = nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, client, [this, client] {
                const QByteArray request = client->readAll();
                // The path is the second word of "GET /haidian/110108.htm HTTP/1.1". value(1)
                // gives an empty path instead of asserting when there is no second word.
                const QByteArray path = request.split(' ').value(1);
                requested.append(path);
                if (!pages.contains(path)) {
                    return; // never answers
                }
                // A copy, because the answer is written later and a test may have replaced the
                // entry in pages by then.
                const Page page = pages[path];
                // With the socket as the timer's context, a client that is gone before the delay
                // ends is not written to.
                QTimer::singleShot(page.delayMs, client, [client, page] {
                    const QByteArray type =
                        page.contentType.isEmpty() ? "" : "Content-Type: " + page.contentType + "\r\n";
                    // Content-Length gives the size of the whole body even for a trickling page,
                    // so the client knows that bytes are still missing and keeps waiting.
                    client->write("HTTP/1.0 200 OK\r\n" + type + "Content-Length: " +
                                  QByteArray::number(page.body.size()) + "\r\n\r\n");
                    if (page.trickleMs == 0) {
                        client->write(page.body);
                        // disconnectFromHost closes the socket only after the bytes already
                        // written have gone out.
                        client->disconnectFromHost();
                        return;
                    }
                    auto* trickle = new QTimer(client);
                    // The count must outlive this handler and change inside the timeout lambda,
                    // whose own captures are const; a shared pointer gives both.
                    auto sent = std::make_shared<qsizetype>(page.trickleFrom);
                    client->write(page.body.left(*sent));
                    connect(trickle, &QTimer::timeout, client, [client, page, sent] {
                        // Past the end of the body mid() returns nothing, so the timer goes on
                        // without effect and the connection is left open.
                        client->write(page.body.mid((*sent)++, 1));
                    });
                    trickle->start(page.trickleMs);
                });
            });
        });
    }
    // The port is picked by the system when listen() is called without one, so it has to be read
    // back here. The address ends in a slash.
    QString site() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
};

} // namespace

TEST(PlaceCodes, Grammar)
{
    const QString text = fixtureText();
    const QList<Province> provinces = LoadProvinces(text);
    // The list has a place for each of the 34 provinces whether or not the text names them: index
    // i stands for code 10 + i here, and a province without an entry keeps its place with an empty
    // name.
    ASSERT_EQ(provinces.size(), 34);
    EXPECT_EQ(provinces[0].name, u"北京市");
    EXPECT_EQ(provinces[1].code, 11);
    EXPECT_EQ(provinces[2].name, u""); // no entry for 12
    EXPECT_EQ(citiesOf(text, 10), QStringList{"北京"});
    EXPECT_EQ(citiesOf(text, 11), QStringList({"石家庄", "唐山"})); // "-" inside a name goes
    EXPECT_EQ(names(countiesOf(text, 10, "北京")),
              QStringList({"北京=110100", "海淀=110108", "朝阳=110105"}));
    // The city's own entry has a four-digit code and comes first; its districts have six digits.
    EXPECT_EQ(names(countiesOf(text, 11, "唐山")),
              QStringList({"唐山=1302", "路南=130202", "=130203"})); // a single "-": no name
    EXPECT_TRUE(countiesOf(text, 12, "北京").isEmpty());
    // The three numbers are positions, not codes: province 1 is code 11, city 0 is 石家庄, and county
    // 9 does not exist there, so the city's first entry stands in.
    EXPECT_EQ(savedCounty(text, 1, 0, 9), (County{"石家庄", 1301})); // past the end: the first
    // Province position 5 has nothing to fall back on in the fixture, so the result is empty
    // rather than a made-up county.
    EXPECT_EQ(savedCounty(text, 5, 0, 0), std::nullopt);
    EXPECT_TRUE(LoadProvinces(QString()).value(0).name.isEmpty()); // missing file
}

TEST(PlaceCodes, ShippedFile)
{
    const QString text = readPlaceCodes(QStringLiteral("/nonexistent")); // the bundled copy
    const QList<Province> provinces = LoadProvinces(text);
    ASSERT_EQ(provinces.size(), 34);
    int counties = 0;
    for (const Province& p : provinces) {
        ASSERT_FALSE(p.name.isEmpty()) << p.code;
        const QStringList cities = citiesOf(text, p.code);
        ASSERT_FALSE(cities.isEmpty()) << p.name.toStdString();
        for (const QString& city : cities) {
            const QList<County> list = countiesOf(text, p.code, city);
            ASSERT_FALSE(list.isEmpty()) << city.toStdString();
            // The order matters beyond display: savedCounty falls back to the first entry, which
            // is the city itself as long as this holds.
            EXPECT_EQ(list.first().name, city); // the city's own entry leads
            counties += int(list.size());
        }
    }
    // A floor rather than an exact count, so that small changes to the file pass. The cities' own
    // entries are counted as well.
    EXPECT_GT(counties, 3000);
    const auto countiesOfCity = [&](int province, const char* city) {
        return names(countiesOf(text, province, QString::fromUtf8(city)));
    };
    // New counties and districts; the islands they replaced and development zones are gone.
    EXPECT_TRUE(countiesOfCity(40, "和田地区").contains("和康县=653228"));
    EXPECT_TRUE(countiesOfCity(40, "和田地区").contains("和安县=653229"));
    EXPECT_EQ(countiesOfCity(30, "三沙市"), QStringList({"三沙市=460300", "西沙区=460302", "南沙区=460303"}));
    // Looks for a bar, then a six-digit code whose fifth digit is 7, then a dash: "|130271-" would
    // match, "|653228-" does not.
    EXPECT_FALSE(text.contains(QRegularExpression("\\|\\d{4}7\\d-")));
    // A city without counties is listed once, by its own entry.
    EXPECT_EQ(countiesOfCity(28, "东莞市"), QStringList({"东莞市=441900"}));
    EXPECT_EQ(countiesOfCity(28, "中山市"), QStringList({"中山市=442000"}));
    EXPECT_EQ(countiesOfCity(30, "儋州市"), QStringList({"儋州市=460400"}));
    EXPECT_EQ(countiesOfCity(37, "嘉峪关市"), QStringList({"嘉峪关市=620200"}));
    // The file's own shape: GBK, CR LF, the province entries first, the county block closed.
    const QByteArray bytes = *readWholeFile(QStringLiteral(":/data/地名编码.txt"));
    EXPECT_TRUE(bytes.startsWith("[10]=|" + encodeStored(u"北京市") + "|\r\n[11]=|"));
    EXPECT_TRUE(bytes.endsWith("\r\n[99]\r\n}\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_FALSE(decodeStored(bytes).hadInvalidBytes);
    // A round trip: 海淀区 is found by name, its position in the list is handed to savedCounty, and
    // the same county must come back. Province 0 and city 0 are the same list that was searched.
    const QList<County> beijing = countiesOf(text, 10, citiesOf(text, 10).value(0));
    const auto haidian = std::find_if(beijing.begin(), beijing.end(),
                                      [](const County& c) { return c.name == u"海淀区"; });
    ASSERT_NE(haidian, beijing.end());
    EXPECT_EQ(haidian->code, 110108);
    EXPECT_EQ(savedCounty(text, 0, 0, int(haidian - beijing.begin())), *haidian);
}

// A table of single characters cannot pass this: 长 is "chang" in 长沙 but "zhang" in 长子, and 埔 is
// "pu" in 黄埔 but "bu" in 大埔县. The result becomes part of a page's path, as 海淀 does in
// "/haidian/110108.htm", so one wrong syllable asks for another page.
TEST(Pinyin, PlaceNamesReadAsPlaceNames)
{
    // The last rows fix the spelling rules: ü is written "v", letters and digits pass through
    // unchanged, and a character without a reading stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"佛山", "foshan"},           {"佛山市", "foshanshi"},       {"闵行区", "minhangqu"},
        {"黄埔", "huangpu"},          {"阿里地区", "alidiqu"},       {"地区", "diqu"},
        {"喀什", "kashi"},            {"阿图什市", "atushishi"},     {"乌什县", "wushixian"},
        {"塔什库尔干塔吉克自治县", "tashikuergantajikezizhixian"},   {"康巴什区", "kangbashiqu"},
        {"阿勒泰", "aletai"},         {"库尔勒市", "kuerleshi"},     {"锡林郭勒盟", "xilinguolemeng"},
        {"甘孜藏族自治州", "ganzizangzuzizhizhou"},                  {"藏族", "zangzu"},
        {"珲春", "hunchun"},          {"宝坻区", "baodiqu"},         {"泊头", "botou"},
        {"中牟县", "zhongmuxian"},    {"曾都区", "zengduqu"},        {"崆峒区", "kongtongqu"},
        {"茄子河区", "qiezihequ"},    {"龙圩区", "longxuqu"},        {"乐亭县", "laotingxian"},
        {"蔚县", "yuxian"},           {"洪洞县", "hongtongxian"},    {"六合区", "luhequ"},
        {"单县", "shanxian"},         {"大埔县", "dabuxian"},        {"重庆", "chongqing"},
        {"长沙", "changsha"},         {"厦门", "xiamen"},            {"蚌埠", "bengbu"},
        {"六安", "luan"},             {"番禺", "panyu"},             {"海淀", "haidian"},
        {"蚌山区", "bengshanqu"},     {"宕昌县", "tanchangxian"},
        {"成都", "chengdu"},          {"长子", "zhangzi"},           {"荥经", "yingjing"},
        {"都江堰", "dujiangyan"},     {"吕梁", "lvliang"},           {"A区1", "Aqu1"},
        {"㐀", "㐀"},
    };
    for (const auto& [name, pinyin] : cases) {
        EXPECT_EQ(ToPinyin(QString::fromUtf8(name)), QString::fromUtf8(pinyin)) << name;
    }
}

// Every reviewed override reads as listed, so no generated name shadows one, and every name of
// the shipped place file has its own entry.
TEST(Pinyin, OverridesHoldAndThePlaceFileIsCovered)
{
    // Reads lines of the form "name pinyin" into a map. Lines that start with "#" or do not have
    // exactly two parts are skipped, and trimming removes a carriage return that would otherwise
    // stick to the pinyin.
    const auto entries = [](const char* path) {
        QFile file(QString::fromUtf8(path));
        // EXPECT, because ASSERT returns void and cannot stand in a lambda that returns a map. A
        // file that does not open leaves the map empty.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        QHash<QString, QString> map;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2 && !line.startsWith('#')) {
                map.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
            }
        }
        return map;
    };
    const auto overrides = entries(QUORLIN_SOURCE_DIR "/tools/pinyin/place_name_overrides.txt");
    // Without this floor an empty map would let the loop below pass without checking anything.
    ASSERT_GT(overrides.size(), 40);
    // Mismatches are gathered instead of failing one by one, so a single run lists them together,
    // each as "name got/expected".
    QStringList unsettled;
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (ToPinyin(it.key()) != it.value()) {
            unsettled.append(it.key() + u' ' + ToPinyin(it.key()) + u'/' + it.value());
        }
    }
    EXPECT_TRUE(unsettled.isEmpty()) << unsettled.join(u',').toStdString();

    const auto table = entries(QUORLIN_SOURCE_DIR "/data/pinyin_place_names.txt");
    const QString text = readPlaceCodes(QStringLiteral("/nonexistent"));
    QStringList missing;
    for (const Province& p : LoadProvinces(text)) {
        for (const QString& city : citiesOf(text, p.code)) {
            for (const County& county : countiesOf(text, p.code, city)) {
                // The two halves catch different gaps: a name absent from the table, though
                // ToPinyin might still guess it right, and a name whose table entry is not what
                // ToPinyin returns. Cities are covered through their own entries in the county
                // lists; province names are not checked.
                if (!table.contains(county.name) || ToPinyin(county.name) != table[county.name]) {
                    missing.append(county.name);
                }
            }
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u',').toStdString();
}

TEST(WeatherText, ClassAndSkipTest)
{
    // The words are flags given by position. The first forbids the texts with 雨 below that are
    // tried with it; the fifth forbids 多云转晴 and 晴转多云 but not 阴.
    const WeatherWords rain{true, false, false, false, false};
    const WeatherWords clear{false, false, false, false, true};
    struct Case
    {
        const char* weather;
        const char* cls;
        WeatherWords words;
        bool permits;
    };
    // Class and permission are separate answers. 晴 has no class, yet 晴转多云 is classed 多云; 雷阵雨 has a
    // class and still plays when no word is flagged. An empty text has no class and is permitted.
    const Case cases[] = {
        {"小雨转中雨", "小雨", rain, false},
        {"多云转晴", "多云", clear, false},
        {"雷阵雨", "雷阵雨", WeatherWords{}, true},
        {"阵雨", "阵雨", rain, false},
        {"晴", "", rain, true},
        {"阴", "", clear, true},
        {"晴转多云", "多云", clear, false},
        {"雨加雪", "雨加雪", rain, false},
        {"", "", rain, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyWeather(QString::fromUtf8(c.weather)), QString::fromUtf8(c.cls))
            << c.weather;
        EXPECT_EQ(weatherPermits(QString::fromUtf8(c.weather), c.words), c.permits) << c.weather;
    }
    // The weather stands between "</span><b>" and the next "</b>", in either letter case.
    EXPECT_EQ(weatherTextOfPage("<p></SPAN><B>小雨</B></p>"), u"小雨");
    // In a complete page the marker without a closing tag gives an empty text, which is not the
    // same as nullopt, the answer when the marker itself is missing.
    EXPECT_EQ(weatherTextOfPage("</span><b>小雨"), u"");
    EXPECT_EQ(weatherTextOfPage("<b>小雨</b>"), std::nullopt);
    // A page cut short has no weather unless its "</b>" was read.
    EXPECT_EQ(weatherTextOfPage("</span><b>小雨</b>", false), u"小雨");
    EXPECT_EQ(weatherTextOfPage("</span><b>小", false), std::nullopt);
}

TEST(WeatherText, PageCharset)
{
    const QString page = QStringLiteral("<html>天气</span><b>小雨</b></html>");
    const QByteArray utf8 = page.toUtf8();
    const QByteArray gbk = encodeStored(page);
    const QByteArray utf8Meta = "<head><meta charset=\"UTF-8\"></head>" + utf8;
    const QByteArray utf8HttpEquiv =
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">" + utf8;
    // 5000 spaces push the meta tag beyond the 4096 bytes that are searched, so the charset stays
    // unknown although the tag is there.
    const QByteArray metaTooLate = QByteArray(5000, ' ') + "<meta charset=utf-8>" + utf8;
    struct Case
    {
        const char* what;
        QByteArray contentType;
        QByteArray body;
        QByteArray charset;
    };
    // The header is asked first, then the meta tag. The name comes back without quotes and in
    // lower case, and an unknown name is returned as it was given.
    const Case cases[] = {
        {"header", "text/html; charset=UTF-8", utf8, "utf-8"},
        {"quoted header", "text/html;charset=\"utf-8\"", utf8, "utf-8"},
        {"header wins over meta", "text/html; charset=gbk", "<meta charset=utf-8>" + gbk, "gbk"},
        {"meta charset", "text/html", utf8Meta, "utf-8"},
        {"meta http-equiv", "", utf8HttpEquiv, "utf-8"},
        {"gb2312 meta", "", "<meta charset=gb2312>" + gbk, "gb2312"},
        {"none", "text/html", gbk, ""},
        {"meta after the first 4 KB", "", metaTooLate, ""},
        {"unknown charset", "text/html; charset=x-nonsense", gbk, "x-nonsense"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageCharset(c.contentType, c.body), c.charset) << c.what;
        // Leaves the rows with a GBK body: "gbk", "gb2312", no charset and an unknown one must all
        // decode as GBK. The late meta row has an empty charset too, but its body is UTF-8 and
        // would come out garbled, hence the second condition.
        if (c.charset != "utf-8" && !c.body.endsWith(utf8)) {
            EXPECT_EQ(weatherTextOfPage(decodePage(c.body, c.contentType)), u"小雨") << c.what;
        }
    }
    for (const QByteArray& body : {utf8Meta, utf8HttpEquiv}) {
        EXPECT_EQ(weatherTextOfPage(decodePage(body, "")), u"小雨");
    }
    EXPECT_EQ(weatherTextOfPage(decodePage(utf8, "text/html; charset=utf-8")), u"小雨");
}

// The order of the members is needed: inputs takes the server's port, the service reads inputs
// through its callback, and the spies watch the service. Destruction runs the other way, so the
// service is gone before the inputs and the server it uses.
class WeatherServiceTest : public ::testing::Test
{
protected:
    WeatherServer server;
    WeatherService::Inputs inputs{true, {true, false, false, false, false}, "海淀", server.site()};
    // The callback hands out the current inputs, so a test can change them between refreshes. 1500
    // is the deadline of a refresh in milliseconds.
    WeatherService service{[this] { return inputs; }, nullptr, 1500};
    QSignalSpy found{&service, &WeatherService::weatherFound};
    QSignalSpy failed{&service, &WeatherService::refreshFailed};

    // Serves the weather as GBK without a Content-Type, with the marker in capitals. The whole
    // entry is replaced, so a delay or trickle set earlier for the path is gone.
    void page(const char* path, const QString& weather, int delayMs = 0)
    {
        server.pages[path] = {encodeStored(QStringLiteral("<html><span>天气</SPAN><B>") + weather +
                                           QStringLiteral("</B></html>")),
                              delayMs};
    }
};

TEST_F(WeatherServiceTest, RefreshSetsTheFlag)
{
    page("/haidian/110108.htm", "小雨转中雨");
    service.SetWeatherLocation("海淀", 110108);
    service.StartWeatherRefresh();
    // wait() returns true only for a signal emitted while it runs, so later waits on the same spy
    // are not satisfied by earlier refreshes.
    ASSERT_TRUE(found.wait(3000));
    EXPECT_EQ(found.first().value(1).toString(), u"小雨转中雨");
    EXPECT_EQ(found.first().value(0).toString(), u"海淀");
    EXPECT_FALSE(service.weatherPermitsPlay());

    page("/haidian/110108.htm", "晴");
    service.StartWeatherRefresh();
    ASSERT_TRUE(found.wait(3000));
    EXPECT_TRUE(service.weatherPermitsPlay());

    // A page without the marker, a missing page (timeout) and a huge page fail alike.
    server.pages["/haidian/110108.htm"] = {"<html>nothing</html>", 0};
    service.StartWeatherRefresh();
    ASSERT_TRUE(failed.wait(3000));
    // No page is registered for this place, so the server stays silent and the refresh ends at its
    // 1500 ms deadline, well within the 4 s wait.
    service.SetWeatherLocation("没有", 1);
    service.StartWeatherRefresh();
    ASSERT_TRUE(failed.wait(4000));
    server.pages["/haidian/110108.htm"] = {QByteArray(3 * 1024 * 1024, 'x'), 0};
    service.SetWeatherLocation("海淀", 110108);
    service.StartWeatherRefresh();
    ASSERT_TRUE(failed.wait(4000));
    EXPECT_TRUE(service.weatherPermitsPlay()); // failures change nothing
    // Only the two good pages were announced; the three failures added nothing here.
    EXPECT_EQ(found.size(), 2);
}

// Read as GBK, the six bytes of 小雨 would become three other characters without 雨, and the rain
// word would no longer forbid playing.
TEST_F(WeatherServiceTest, AUtf8PageWithRainForbidsPlaying)
{
    const QByteArray body = QStringLiteral("<span>天气</span><b>小雨</b>").toUtf8();
    server.pages["/haidian/110108.htm"] = {body, 0, "text/html; charset=utf-8"};
    service.SetWeatherLocation("海淀", 110108);
    service.StartWeatherRefresh();
    ASSERT_TRUE(found.wait(3000));
    EXPECT_EQ(found.first().value(1).toString(), u"小雨");
    EXPECT_FALSE(service.weatherPermitsPlay());
}

TEST_F(WeatherServiceTest, ABigPageIsSearchedInItsFirstTwoMegabytes)
{
    page("/haidian/110108.htm", "小雨");
    // Appended, so that the weather lies at the start. The same amount of filler without a marker
    // is a failed refresh.
    server.pages["/haidian/110108.htm"].body += QByteArray(3 * 1024 * 1024, 'x');
    service.SetWeatherLocation("海淀", 110108);
    service.StartWeatherRefresh();
    ASSERT_TRUE(found.wait(4000));
    EXPECT_EQ(found.first().value(1).toString(), u"小雨");
}

TEST_F(WeatherServiceTest, ATricklingServerEndsAtTheDeadline)
{
    // The weather arrives at once, then the page crawls on: its weather counts at the deadline.
    page("/haidian/110108.htm", "小雨");
    WeatherServer::Page& crawling = server.pages["/haidian/110108.htm"];
    // Set before the filler is added, so the part sent at once ends exactly behind the weather's
    // markup. The 1000 bytes that follow would take 100 s at 100 ms each. Since they keep
    // arriving, a timeout on silence would not end the refresh; a limit on its total time does.
    crawling.trickleFrom = crawling.body.size();
    crawling.body += QByteArray(1000, 'x');
    crawling.trickleMs = 100;
    service.SetWeatherLocation("海淀", 110108);
    QElapsedTimer elapsed;
    elapsed.start();
    service.StartWeatherRefresh();
    ASSERT_TRUE(found.wait(4000));
    // 500 ms of slack for the event loop beyond the deadline.
    EXPECT_LT(elapsed.elapsed(), 1500 + 500);
    EXPECT_EQ(found.first().value(1).toString(), u"小雨");

    // Cut inside the weather text: no weather, the refresh fails at the deadline.
    server.pages["/haidian/110108.htm"] = {encodeStored(u"</span><b>小雨转中雨</b>"), 0, {}, 300, 12};
    // The first 12 bytes are the ten of "</span><b>" and the two of 小. The closing "</b>" is
    // complete at byte 24, twelve steps of 300 ms or 3.6 s later, so at 1.5 s the text is still
    // open.
    elapsed.restart();
    service.StartWeatherRefresh();
    ASSERT_TRUE(failed.wait(4000));
    EXPECT_LT(elapsed.elapsed(), 1500 + 500);
    EXPECT_EQ(found.size(), 1);
}

TEST_F(WeatherServiceTest, OnlyTheLastCountyChosenIsShown)
{
    // The delay makes the answers arrive in the opposite order to the requests: the county chosen
    // first answers last.
    page("/haidian/110108.htm", "小雨", 600);
    page("/chaoyang/110105.htm", "晴");
    service.SetWeatherLocation("海淀", 110108);
    service.RestartWeatherRefresh();
    service.SetWeatherLocation("朝阳", 110105);
    service.RestartWeatherRefresh();
    ASSERT_TRUE(found.wait(3000));
    // Longer than the 600 ms delay, so a late signal or a flag set from the first page would show
    // in the checks below.
    QTest::qWait(1000); // the first county's page arrives too, and is dropped
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().value(1).toString(), u"晴");
    EXPECT_TRUE(service.weatherPermitsPlay());
}

TEST_F(WeatherServiceTest, NothingHappensWhenOffOrWithoutASite)
{
    inputs.updateOn = false;
    service.SetWeatherLocation("海淀", 110108);
    service.StartWeatherRefresh();
    inputs.updateOn = true;
    inputs.site.clear();
    // Created after the first call, so it counts only the refresh that has no site.
    QSignalSpy noSite(&service, &WeatherService::noWeatherSite);
    service.StartWeatherRefresh();
    EXPECT_EQ(noSite.size(), 1);
    // Gives a request sent by mistake the time to reach the server before the list is checked.
    QTest::qWait(200);
    EXPECT_TRUE(server.requested.isEmpty());
    // No weather was ever read, and the answer is then no.
    EXPECT_FALSE(service.weatherPermitsPlay());
}
