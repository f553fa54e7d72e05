/*
 * Checks the conversions between the text kept in stored settings and the numbers, flags and lists
 * the program works with. The tests call free functions on literal values, so none needs a file or
 * a fixture.
 */
#include "core/clock_text.h"
#include "core/settings_values.h"
#include "core/stored_number.h"

#include <gtest/gtest.h>

using namespace quorlin;

TEST(StoredValues, FormatClock)
{
    EXPECT_EQ(FormatClock(0), u"00:00:00");
    EXPECT_EQ(FormatClock(3661), u"01:01:01");
    EXPECT_EQ(FormatClock(86399), u"23:59:59");
    // Hours do not wrap at a day: 90000 is 25 * 3600.
    EXPECT_EQ(FormatClock(90000), u"25:00:00");
}

TEST(StoredValues, IntegerConversion)
{
    struct Case
    {
        const char* text;
        int value;
    };
    // A leading blank and a sign are accepted, then digits count up to the first other character:
    // " 7x" gives 7. Text without digits gives 0, and values beyond 32 bits stop at the nearest
    // limit.
    const Case cases[] = {{"12\r\n", 12},
                          {"abc", 0},
                          {"", 0},
                          {" 7x", 7},
                          {"-3", -3},
                          {"+4", 4},
                          {"08", 8},
                          {"1.9", 1},
                          {"99999999999", 2147483647},
                          {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(storedInt(QString::fromUtf8(c.text)), c.value) << c.text;
    }
    // Only the exact text "1" is on; storedInt() is more lenient and reads "08" as 8.
    EXPECT_TRUE(isOn(u"1"));
    EXPECT_FALSE(isOn(u"01"));
    EXPECT_FALSE(isOn(u"1 "));
}

TEST(StoredValues, WeatherWords)
{
    EXPECT_EQ(parseWeatherWords(u"10110"), (WeatherWords{true, false, true, true, false}));
    EXPECT_EQ(parseWeatherWords(u"1"), (WeatherWords{true, false, false, false, false}));
    // An unknown character turns off its own place without shifting the next.
    EXPECT_EQ(parseWeatherWords(u"x1"), (WeatherWords{false, true, false, false, false}));
    EXPECT_EQ(weatherWordsText({false, true, false, false, true}), u"01001");
}

TEST(StoredValues, Conversions)
{
    EXPECT_EQ(weatherPeriodSeconds(0), 3600);
    // The index counts from zero in whole hours: (11 + 1) * 3600 = 43200.
    EXPECT_EQ(weatherPeriodSeconds(11), 43200);
    EXPECT_EQ(weatherPeriodSeconds(12), 0); // selects no item: no periodic refresh
    EXPECT_EQ(weatherPeriodSeconds(-1), 0);

    const ClockParts parts = clockParts(59400);
    EXPECT_EQ(parts.hours, u"16");
    EXPECT_EQ(parts.minutes, u"30");
    EXPECT_EQ(parts.seconds, u"00");
    EXPECT_EQ(secondsFromParts({"1", "2", "3"}), 3723);
    // Empty and non-numeric parts count as 0.
    EXPECT_EQ(secondsFromParts({"", "x", "5"}), 5);

    EXPECT_EQ(parseNameList(u"春季作息表,夏季作息表,"),
              QStringList({QStringLiteral("春季作息表"), QStringLiteral("夏季作息表")}));
    EXPECT_EQ(parseNameList(u",,A,,B"), QStringList({"A", "B"}));
    // The last name gets a comma too, so parsing has to drop empty pieces.
    EXPECT_EQ(nameListText({"A", "B"}), u"A,B,");
}
