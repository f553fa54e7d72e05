/*
 * Drives the main window's weather controls against a local page server and checks the outcome in
 * the combo boxes, the picture label, the settings file and the request the server last received.
 * Each test writes its settings before open() and load(), because load() turns them into list
 * selections and, where a site is set, a fetch. Later choices go through the same widgets a user
 * would touch, and fetched results are awaited through the weatherFound signal.
 */
#include "main_window_fixture.h"
#include "platform/log_folder.h"
#include "services/time_servers.h"
#include "services/weather/weather_service.h"

#include <QSignalSpy>

using namespace quorlin;
using namespace quorlin::test;

class WeatherUiTest : public MainWindowTest
{
protected:
    PageServer server;
    void weather(const QString& text)
    {
        server.page = QStringLiteral("<span>今天</span><b>") + text + QStringLiteral("</b>");
    }
    QComboBox* combo(const char* name) { return child<QComboBox>(name); }
    WeatherService& weather() { return station->weather(); }
    void choose(const char* name, int index)
    {
        combo(name)->setCurrentIndex(index);
        // Qt emits activated only for user interaction, so setCurrentIndex alone would not look
        // like a pick; the signal is emitted by hand after the index is in place.
        emit combo(name)->activated(index);
    }
};

TEST_F(WeatherUiTest, PickerFetchesTheChosenCountysWeather)
{
    weather("小雨转中雨");
    write(SettingsFile::SettingsPath(home.path()),
          "[SYSTEM]\r\n开启更新=1\r\n不播放天气词=10000\r\n县=99\r\nWeatherSite=" + server.url() +
              "/" + "\r\n");
    open();
    // The spy exists before load() starts the fetch, and wait() runs the event loop that lets the
    // reply arrive.
    QSignalSpy found(&weather(), &WeatherService::weatherFound);
    load();
    EXPECT_EQ(combo("组合框_省")->count(), 34);
    EXPECT_EQ(combo("组合框_市")->currentText(), u"北京市");
    EXPECT_EQ(combo("组合框_县")->currentIndex(), 0); // a saved index past the end: the first
    ASSERT_TRUE(found.wait(5000));
    // The trailing space pins the end of the path, so a longer file name would not match.
    EXPECT_TRUE(server.lastRequest.contains("GET /beijingshi/110100.htm "));
    EXPECT_FALSE(weather().weatherPermitsPlay()); // 雨 is ticked
    EXPECT_FALSE(child<QLabel>("画板_天气图")->pixmap().isNull());
    EXPECT_EQ(SettingsFile(home.path()).read(keys::County), u"0");

    // A province alone changes the lists but not the weather location.
    choose("组合框_省", 1);
    EXPECT_EQ(combo("组合框_市")->currentText(), u"天津市");
    EXPECT_EQ(SettingsFile(home.path()).read(keys::Province), u"1");
    EXPECT_TRUE(weather().weatherUrl("").startsWith("beijingshi/"));
    // The page changes before the county is chosen, since that choice starts the next fetch.
    weather("晴");
    choose("组合框_县", 1);
    ASSERT_TRUE(found.wait(5000));
    EXPECT_TRUE(server.lastRequest.contains("GET /hepingqu/120101.htm "));
    EXPECT_TRUE(weather().weatherPermitsPlay());
}

TEST_F(WeatherUiTest, ASavedCountyIsFoundByNameWhenItsIndexMoved)
{
    // Saved with an older place file, where 海淀区 stood at index 3.
    write(SettingsFile::SettingsPath(home.path()), "[SYSTEM]\r\n省=0\r\n市=0\r\n县=3\r\n县名=海淀区\r\n");
    open();
    load();
    EXPECT_EQ(combo("组合框_县")->currentText(), u"海淀区");
    // The stale 3 is replaced by the index where the name was found, so index and name agree
    // again.
    EXPECT_EQ(SettingsFile(home.path()).read(keys::County),
              QString::number(combo("组合框_县")->currentIndex()));
    EXPECT_TRUE(weather().weatherUrl("").startsWith("haidianqu/110108"));

    choose("组合框_县", 2);
    EXPECT_EQ(SettingsFile(home.path()).read(keys::CountyName), combo("组合框_县")->itemText(2));

    // A name the new file no longer has: the index decides, as before.
    write(SettingsFile::SettingsPath(home.path()), "[SYSTEM]\r\n省=0\r\n市=0\r\n县=1\r\n县名=崇文区\r\n");
    load();
    EXPECT_EQ(combo("组合框_县")->currentIndex(), 1);
}

TEST_F(WeatherUiTest, AMissingSiteIsShownInThePictureAndLoggedOnce)
{
    const LogFolder log;
    const auto told = [&] { return log.text().count("no weather site set"); };
    const auto picture = [&] { return child<QLabel>("画板_天气图"); };
    // Weather off and no weather-rule task: the weather does not matter, nothing is said.
    write(SettingsFile::SettingsPath(home.path()), "[SYSTEM]\r\n开启更新=0\r\n");
    open();
    load();
    EXPECT_EQ(picture()->text(), u"");
    EXPECT_EQ(told(), 0);

    // Starting from 0, three clicks give on, off, on: updating is switched on twice, yet the log
    // count below stays at 1.
    child<QCheckBox>("选择框_开启更新周期")->click();
    child<QCheckBox>("选择框_开启更新周期")->click();
    child<QCheckBox>("选择框_开启更新周期")->click();
    // Line breaks are dropped so the check does not depend on how the label wraps the message.
    EXPECT_EQ(picture()->text().remove(u'\n'), u"未设置天气网站");
    EXPECT_EQ(told(), 1);
    EXPECT_TRUE(answers.questions.isEmpty()); // no box to click away
    EXPECT_TRUE(server.lastRequest.isEmpty());
}

TEST_F(WeatherUiTest, AWeatherRuleTaskAloneMakesTheMissingSiteMatter)
{
    write(home.filePath("春季作息表.INI"),
          recordText(1, {.name = "课间操", .times = "09:00:00;", .weekdays = "1;1;1;1;1;1;1;",
                         .weather = 1}));
    // Updating stays off and nothing is clicked, so only the task's weather = 1 can bring up the
    // message.
    write(SettingsFile::SettingsPath(home.path()), "[SYSTEM]\r\n开启更新=0\r\n");
    open();
    load();
    EXPECT_EQ(child<QLabel>("画板_天气图")->text().remove(u'\n'), u"未设置天气网站");
    EXPECT_TRUE(answers.questions.isEmpty());
}
