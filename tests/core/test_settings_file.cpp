/*
 * Tests the settings file at two levels. SettingsFile reads and writes single keys in the [SYSTEM]
 * section and must leave the rest of the file untouched, while readSettingsValues turns the stored
 * texts into typed values with defaults. The tests compare raw bytes wherever the layout matters,
 * since a read alone would not show a damaged neighbour.
 */
#include "core/gbk_text.h"
#include "core/settings_file.h"
#include "core/settings_values.h"
#include "test_support.h"

#include <QDir>
#include <QFile>


using namespace quorlin;
using quorlin::test::readBytes;
using quorlin::test::writeBytes;

class SettingsFileTest : public quorlin::test::ProgramDirTest
{
protected:
    SettingsFile settings{dir()};
    QString path() const { return SettingsFile::SettingsPath(dir()); }
};

TEST_F(SettingsFileTest, PathIsInTheProgramDirectory)
{
    // The file holds plain text in sections in spite of its ending.
    EXPECT_EQ(settings.path(), dir() + "/SystemConfiguration.DLL");
}

TEST_F(SettingsFileTest, MissingFileReadsEmptyAndFirstWriteCreatesIt)
{
    // A missing file reads like a missing key: the result is empty and there is no error.
    EXPECT_EQ(settings.read(u"作息表"), u"");
    ASSERT_TRUE(settings.write(u"作息表", u"3").ok());
    EXPECT_EQ(readBytes(path()), encodeStored(u"[SYSTEM]\r\n作息表=3\r\n"));
    EXPECT_EQ(settings.read(u"作息表"), u"3");
    EXPECT_EQ(settings.read(u"列表"), u"");
}

TEST_F(SettingsFileTest, WriteKeepsEverythingElseByteForByte)
{
    // Ends with a section holding bytes that are not valid text at all.
    const QByteArray before = encodeStored(u"; 备注\r\n[Other]\r\n作息表=9\r\n\r\n[system]\r\n"
                                           u"password=0\r\n 到托盘 = 1 \r\n\r\n[Tail]\r\n") +
                              QByteArray("X=\xff\xfe\r\n");
    writeBytes(path(), before);

    EXPECT_EQ(settings.read(u"Password"), u"0"); // key and section ignore letter case
    EXPECT_EQ(settings.read(u"到托盘"), u"1");
    EXPECT_EQ(settings.read(u"作息表"), u""); // only section SYSTEM counts

    // The line takes over the spelling of the key that was passed in, so password becomes
    // PASSWORD.
    ASSERT_TRUE(settings.write(u"PASSWORD", u"1").ok());
    ASSERT_TRUE(settings.write(u"作息表", u"2").ok());
    QByteArray expected = before;
    expected.replace("password=0", "PASSWORD=1");
    // A new key goes behind the last key of its section and before the blank line, not at the end
    // of the file.
    expected.replace(encodeStored(u" 到托盘 = 1 \r\n"),
                     encodeStored(u" 到托盘 = 1 \r\n作息表=2\r\n"));
    EXPECT_EQ(readBytes(path()), expected);
}

TEST_F(SettingsFileTest, ValuesLoseBlanksAndOnePairOfQuotes)
{
    // Blanks inside the quotes stay, and a quote without a partner is part of the value.
    writeBytes(path(), encodeStored(u"[SYSTEM]\r\nA=  \"x y\"  \r\nB='z'\r\nC=\"q\r\n"));
    EXPECT_EQ(settings.read(u"A"), u"x y");
    EXPECT_EQ(settings.read(u"B"), u"z");
    EXPECT_EQ(settings.read(u"C"), u"\"q");
}

TEST_F(SettingsFileTest, FailedWriteIsReported)
{
    // The folder does not exist, and a write does not create it.
    const SettingsFile nowhere(dir() + "/missing-folder");
    EXPECT_FALSE(nowhere.write(u"作息表", u"1").ok());
}

TEST_F(SettingsFileTest, FirstStartDefaults)
{
    const SettingsValues v = readSettingsValues(settings);
    EXPECT_EQ(v.timetableIndex, 0);
    EXPECT_FALSE(v.customNames || v.autoStart || v.toTray || v.blockShutdown ||
                 v.statutoryHoliday || v.weatherUpdate || v.passwordProtection);
    EXPECT_EQ(v.shutdownTime, 0);
    EXPECT_EQ(weatherPeriodSeconds(v.updateCycleIndex), 3600);
    EXPECT_EQ(v.province + v.city + v.county, 0);
    EXPECT_TRUE(v.signalTicked); // an absent SignalTime shows the box ticked with 0 seconds
    EXPECT_EQ(v.signalLeadSeconds, 0);
    EXPECT_EQ(v.noPlayWeather, WeatherWords{});
}

TEST_F(SettingsFileTest, StoredValuesAreConverted)
{
    // Index 11 gives 43200 seconds, which is 12 hours, while the default gives one hour. The
    // digits 10110 set one weather word each, abc is not a number and becomes 0, and the comma at
    // the end of the list adds no empty name.
    writeBytes(path(), encodeStored(u"[SYSTEM]\r\n作息表=4\r\n关机时间=59400\r\nSignalTime=30\r\n"
                                    u"UpdateCycle=11\r\n不播放天气词=10110\r\n县=abc\r\n"
                                    u"Password=1\r\n自定义作息名称=1\r\n列表=A,B,\r\n"));
    const SettingsValues v = readSettingsValues(settings);
    EXPECT_EQ(v.timetableIndex, 4);
    EXPECT_EQ(v.shutdownTime, 59400);
    EXPECT_TRUE(v.signalTicked);
    EXPECT_EQ(v.signalLeadSeconds, 30);
    EXPECT_EQ(weatherPeriodSeconds(v.updateCycleIndex), 43200);
    EXPECT_EQ(v.noPlayWeather, (WeatherWords{true, false, true, true, false}));
    EXPECT_EQ(v.county, 0);
    EXPECT_TRUE(v.passwordProtection);
    EXPECT_TRUE(v.customNames);
    EXPECT_EQ(v.customNameList, QStringList({"A", "B"}));

    // A stored 0 unticks the box, whereas a missing key leaves it ticked, so the two must not be
    // treated alike.
    settings.write(u"SignalTime", u"0");
    EXPECT_FALSE(readSettingsValues(settings).signalTicked);
}
