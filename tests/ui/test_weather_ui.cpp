#include "main_window_fixture.h"
#include "services/weather/weather_service.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using namespace quorlin;
using namespace quorlin::test;

namespace {

// Serves one weather page for every request on 127.0.0.1 and remembers the paths asked for.
class OnePageServer : public QTcpServer
{
public:
    QString weather;
    QStringList paths;
    OnePageServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* client = nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, client, [this, client] {
                paths.append(QString::fromLatin1(client->readAll().split(' ').value(1)));
                const QByteArray body = encodeStored(QStringLiteral("<span>今天</span><b>") +
                                                     weather + QStringLiteral("</b>"));
                client->write("HTTP/1.0 200 OK\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                client->disconnectFromHost();
            });
        });
    }
    QString site() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
};

} // namespace

class WeatherUiTest : public MainWindowTest
{
protected:
    OnePageServer server;
    QComboBox* combo(const char* name) { return child<QComboBox>(name); }
    void choose(const char* name, int index)
    {
        combo(name)->setCurrentIndex(index);
        emit combo(name)->activated(index);
    }
};

TEST_F(WeatherUiTest, PickerFetchesTheChosenCountysWeather)
{
    server.weather = "小雨转中雨";
    write(SettingsFile::SettingsPath(home.path()),
          "[SYSTEM]\r\n开启更新=1\r\n不播放天气词=10000\r\n县=99\r\nWeatherSite=" + server.site() +
              "\r\n");
    open();
    QSignalSpy found(&window->weather(), &WeatherService::weatherFound);
    load();
    EXPECT_EQ(combo("组合框_省")->count(), 34);
    EXPECT_EQ(combo("组合框_市")->currentText(), u"北京市");
    EXPECT_EQ(combo("组合框_县")->currentIndex(), 0); // a saved index past the end: the first
    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(server.paths.last(), u"/beijingshi/110100.htm");
    EXPECT_FALSE(window->weather().weatherPermitsPlay()); // 雨 is ticked
    EXPECT_FALSE(child<QLabel>("画板_天气图")->pixmap().isNull());
    EXPECT_EQ(SettingsFile(home.path()).read(keys::County), u"0");

    // A province alone changes the lists but not the weather location.
    choose("组合框_省", 1);
    EXPECT_EQ(combo("组合框_市")->currentText(), u"天津市");
    EXPECT_EQ(SettingsFile(home.path()).read(keys::Province), u"1");
    EXPECT_TRUE(window->weather().weatherUrl("").startsWith("beijingshi/"));
    server.weather = "晴";
    choose("组合框_县", 1);
    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(server.paths.last(), u"/hepingqu/120101.htm");
    EXPECT_TRUE(window->weather().weatherPermitsPlay());
}

TEST_F(WeatherUiTest, NoSiteTellsTheUserOnce)
{
    write(SettingsFile::SettingsPath(home.path()), "[SYSTEM]\r\n开启更新=1\r\n");
    open();
    load();
    child<QCheckBox>("选择框_开启更新周期")->click();
    child<QCheckBox>("选择框_开启更新周期")->click();
    child<QCheckBox>("选择框_开启更新周期")->click();
    EXPECT_EQ(answers.questions.filter("WeatherSite").size(), 1);
    EXPECT_TRUE(server.paths.isEmpty());
}
