/*
 * Checks the conversion between stored bytes and text in both directions, then the two helpers
 * that measure and shorten text by its stored size. Decoding reports damage twice, as replacement
 * characters in the text and as a flag, and the cases look at both. The expected bytes are written
 * out by hand, so an error shared by encoder and decoder would still show.
 */
#include "core/gbk_text.h"

#include <gtest/gtest.h>

using namespace quorlin;

TEST(GbkText, RoundTripsGbkBytes)
{
    const QByteArray bytes("\xc9\xcf\xbf\xce\xc1\xe5\x41", 7); // 上课铃A
    const DecodedText decoded = decodeStored(bytes);
    EXPECT_EQ(decoded.text, QStringLiteral("上课铃A"));
    EXPECT_FALSE(decoded.hadInvalidBytes);
    EXPECT_EQ(encodeStored(decoded.text), bytes);
}

TEST(GbkText, ReadsTheWindowsEuroByte)
{
    // The single byte 0x80 is the euro sign in Windows code page 936, so it must not be flagged as
    // damage.
    const DecodedText decoded = decodeStored(QByteArray("\xc9\xcf\x80", 3));
    EXPECT_EQ(decoded.text, QStringLiteral("上€"));
    EXPECT_FALSE(decoded.hadInvalidBytes);
}

TEST(GbkText, WritesCharactersOutsideGbkWithoutLoss)
{
    const QString text = QStringLiteral("上课😀€");
    EXPECT_EQ(decodeStored(encodeStored(text)).text, text);
}

TEST(GbkText, InvalidBytesShowAsReplacementsAndAreFlagged)
{
    struct Case
    {
        QByteArray bytes;
        QString text;
    };
    // Some literals are split before the B because it is a hex digit and would otherwise be read
    // as part of the escape. One bad byte costs one replacement and decoding goes on at the next:
    // in 84 31 a5 30 the bytes 31 and 30 survive as the digits 1 and 0.
    const Case cases[] = {
        {QByteArray("A\xff"
                    "B",
                    3),
         QStringLiteral("A\uFFFDB")},
        {QByteArray("\xc9\xcf\x81", 3), QStringLiteral("上\uFFFD")}, // cut after a lead byte
        {QByteArray("\x80\xff\xc9\xcf", 4), QStringLiteral("€\uFFFD上")},
        // Four bytes of the right shape that name nothing (past U+FFFF, past U+10FFFF): the text
        // beside them stays.
        {QByteArray("\xc9\xcf\x84\x31\xa5\x30", 6), QStringLiteral("上\uFFFD1\uFFFD0")},
        {QByteArray("\xe3\x32\x9a\x36"
                    "B",
                    5),
         QStringLiteral("\uFFFD2\uFFFD6B")},
    };
    for (const Case& c : cases) {
        const DecodedText decoded = decodeStored(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.bytes.toHex().constData();
        EXPECT_TRUE(decoded.hadInvalidBytes) << c.bytes.toHex().constData();
    }
}

TEST(GbkText, LengthAndCutCountStoredBytes)
{
    // Two bytes for each Chinese character and one for the letter: 2 + 2 + 1 = 5.
    EXPECT_EQ(gbkByteLength(QStringLiteral("上课A")), 5);
    struct Case
    {
        const char* text;
        int max;
        const char* cut;
    };
    const Case cases[] = {
        {"上课铃声", 4, "上课"}, {"上课铃声", 5, "上课"}, {"A上课", 2, "A"},
        {"A上课", 3, "A上"},     {"abc", 10, "abc"},      {"上", 1, ""},
    };
    // A character that does not fit whole is left out, so a limit of 5 keeps only 4 bytes of
    // "上课铃声".
    for (const Case& c : cases) {
        EXPECT_EQ(cutToGbkBytes(QString::fromUtf8(c.text), c.max), QString::fromUtf8(c.cut))
            << c.text << " " << c.max;
    }

    // Lone and paired surrogates in every order: the cut never exceeds its limit.
    const char16_t hi = 0xd83d, lo = 0xde00;
    const std::u16string damaged[] = {{hi, hi, lo, u'A'}, {lo, hi, u'上', hi},
                                      {hi, lo, lo, hi, lo}, {u'A', hi}};
    for (const std::u16string& units : damaged) {
        const QString text = QString::fromStdU16String(units);
        // Starting at 0 covers the limit that leaves no room for even one character.
        for (int max = 0; max <= 12; ++max) {
            const QString cut = cutToGbkBytes(text, max);
            EXPECT_LE(gbkByteLength(cut), max);
            EXPECT_TRUE(text.startsWith(cut));
        }
    }
}
