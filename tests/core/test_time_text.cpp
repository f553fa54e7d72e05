/*
 * Checks how typed clock text is brought to the form 00:00:00 and how a time is moved forward past
 * midnight. Text that is not a time gives an empty string.
 */
#include "core/time_text.h"

#include <gtest/gtest.h>

using namespace quorlin;

TEST(TimeText, NormaliseTimeText)
{
    struct Case
    {
        const char* input;
        const char* result; // "" = not a time
    };
    // Many signs separate parts, full-width ones included, and a fourth part is dropped. An empty
    // part is refused unless it stands in the place of the seconds: "10.30." passes, "10::00" does
    // not.
    const Case cases[] = {
        {"8.5", "08:05:00"},
        {"10 10 10", "10:10:10"},
        {"10+10+10", "10:10:10"},
        {"7:30:5:9", "07:30:05"},
        {"24:00", ""},
        {"1230", ""},
        {"10::00", ""},
        {"12：30", "12:30:00"},
        {"１２：３０：０５", "12:30:05"},
        {"23:59:59", "23:59:59"},
        {"23:60", ""},
        {"24:00:00", ""},
        {"8:5:3:7", "08:05:03"},
        {"10-10-10", "10:10:10"},
        {"10,10*10", "10:10:10"},
        {"10/10\\10", "10:10:10"},
        {"10.30.", "10:30:00"},
        {"100:00", ""},
        {"ab:cd", ""},
        {"", ""},
        {":", ""},
        {"0:0", "00:00:00"},
        {"9：00", "09:00:00"},
        {"10 :30", ""},
        {" 0030", ""}, // a stray blank is an empty part, not a night bell
        {":30", ""},
        {"8::", ""},
        {"8:30: 5", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormaliseTimeText(QString::fromUtf8(c.input)), QString::fromUtf8(c.result))
            << c.input;
    }
}

TEST(TimeText, DefaultAndIncrease)
{
    EXPECT_EQ(defaultTimeText(QTime(14, 5, 3)), u"15:05:03");
    // One hour later, wrapped at midnight.
    EXPECT_EQ(defaultTimeText(QTime(23, 40, 5)), u"00:40:05");
    EXPECT_EQ(increasedTimeText("12:30:00", 60), u"13:30:00");
    EXPECT_EQ(increasedTimeText("23:30:00", 60), u"00:30:00");
    // Empty text counts as midnight.
    EXPECT_EQ(increasedTimeText("", 40), u"00:40:00");
    // 1000 minutes are 16:40; 12:00 plus that is 28:40, less a day 04:40.
    EXPECT_EQ(increasedTimeText("12:00:00", 1000), u"04:40:00");
}
