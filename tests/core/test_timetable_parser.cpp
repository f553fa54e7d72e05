/*
 * Feeds timetable text to the parser and checks the records, path lists and record numbers that
 * come out. One test reads a fixture file through decodeStored(); the others work on text written
 * in place or built with record(), and timesOf() narrows that to the time line. Many cases pin
 * down what damaged input yields, since usable records are expected from it rather than an error.
 */
#include "core/gbk_text.h"
#include "core/timetable_parser.h"
#include "test_support.h"

using namespace quorlin;

namespace {

// Times and weekdays are inserted as given, so malformed values reach the parser unchanged. The
// tail stands for both path lines.
QString record(const QString& times, const QString& weekdays = QStringLiteral("0;1;1;1;1;1;0;"),
               const QString& tail = QStringLiteral("路径=<path>\\a.mp3<pathend>顺序<mode>\r\n"
                                                    "路径2=\r\n"))
{
    return QStringLiteral("<start 1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=") + weekdays +
           QStringLiteral("\r\n时间=") + times + QStringLiteral("\r\n名称=n\r\n") + tail +
           QStringLiteral("<End>\r\n");
}

QList<int> timesOf(const QString& timeLine)
{
    const auto records = ParseTimetable(record(timeLine));
    // The value -1 occurs in none of the expected lists, so text that does not parse to exactly
    // one record cannot pass by accident.
    return records.size() == 1 ? records[0].task.times : QList<int>{-1};
}

} // namespace

TEST(ParseTimetable, ReadsATimetableWrittenOnWindows)
{
    const auto bytes = quorlin::test::readBytes(quorlin::test::fixture("windows_timetable.INI"));
    const DecodedText text = decodeStored(bytes);
    ASSERT_FALSE(text.hadInvalidBytes);
    const auto records = ParseTimetable(text.text);
    ASSERT_EQ(records.size(), 3u);

    const Task& first = records[0].task;
    EXPECT_EQ(records[0].header, u"<start 1>\r\n");
    EXPECT_EQ(first.name, u"上课铃声");
    EXPECT_EQ(first.loopCount, 1);
    // The seven stored flags fill slots 1 to 7, and slot 0 stays 0.
    EXPECT_EQ(first.weekdays, (std::array<int, 8>{0, 0, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(first.times, (QList<int>{28800, 31500}));
    // A listed time carries its position in the line, counted from 1: 08:45:00 is second and comes
    // to 31500 seconds.
    EXPECT_EQ(records[0].listedTimes, (QList<ListedTime>{{1, 28800}, {2, 31500}}));
    EXPECT_EQ(ParsePathList(first.paths),
              (QList<PathItem>{{QStringLiteral("\\铃声\\上课.mp3"), QStringLiteral("顺序")}}));
    EXPECT_TRUE(ParsePathList(first.rainPaths).isEmpty());

    // Rewritten in place: no line break after its <End>.
    const Task& second = records[1].task;
    EXPECT_EQ(second.name, u"课间操€");
    EXPECT_EQ(second.loopCount, 2);
    EXPECT_EQ(second.playLimitSeconds, 90);
    EXPECT_EQ(second.weatherRule, 1);
    EXPECT_EQ(second.weekdays, (std::array<int, 8>{0, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(ParsePathList(second.paths),
              (QList<PathItem>{{QStringLiteral("D:\\音乐\\"), QStringLiteral("随机")}}));
    EXPECT_EQ(ParsePathList(second.rainPaths),
              (QList<PathItem>{{QStringLiteral("\\铃声\\雨天.mp3"), QStringLiteral("顺序")}}));

    // No 路径2 line at all.
    EXPECT_EQ(records[2].task.name, u"午间");
    EXPECT_TRUE(records[2].task.rainPaths.isEmpty());
    EXPECT_EQ(ParsePathList(records[2].task.paths).size(), 1);
}

TEST(ParseTimetable, TimeRules)
{
    EXPECT_EQ(timesOf("00:00:00;08:00:00;"), (QList<int>{0, 28800}));
    // A zero is kept in first place only. Here midnight comes second and is dropped, while in the
    // next case the unreadable first entry stays as 0.
    EXPECT_EQ(timesOf("08:00:00;00:00:00;"), (QList<int>{28800}));
    EXPECT_EQ(timesOf("ab:cd;12:00:00;"), (QList<int>{0, 43200}));
    // 99 * 3600 + 99 * 60 + 99 = 362439.
    EXPECT_EQ(timesOf("99:99:99;"), (QList<int>{362439})); // kept; it can never be due
    EXPECT_EQ(timesOf("08:00:00;08:00:00;"), (QList<int>{28800, 28800}));
    EXPECT_EQ(timesOf(""), (QList<int>{0}));
    // Parts beyond the 32-bit range make no time instead of overflowing.
    EXPECT_EQ(timesOf("08:00:2147483647;09:00:00;"), (QList<int>{0, 32400}));
    EXPECT_EQ(timesOf("99:99:99999999999;"), (QList<int>{0}));
    EXPECT_EQ(timesOf("-9:00:00;"), (QList<int>{0}));

    const auto records = ParseTimetable(record("ab;00:00:00;07:00:00;"));
    // Entries that come to 0 are left out here, even the first, but the others keep their numbers:
    // 07:00:00 stays third.
    EXPECT_EQ(records[0].listedTimes, (QList<ListedTime>{{3, 25200}}));
}

TEST(ParseTimetable, ShortWeekdayLineReadsMissingFlagsAsOff)
{
    const auto records = ParseTimetable(record("08:00:00;", "1;1;"));
    ASSERT_EQ(records.size(), 1u);
    // The two flags given land in slots 1 and 2.
    EXPECT_EQ(records[0].task.weekdays, (std::array<int, 8>{0, 1, 1, 0, 0, 0, 0, 0}));
}

TEST(ParseTimetable, DamagedTextNeverLosesTheRest)
{
    const QString good = record("08:00:00;");
    // A record without its 名称 line runs on into the next record.
    QString missingKey = good;
    missingKey.remove(QStringLiteral("名称=n\r\n"));
    auto records = ParseTimetable(missingKey + good);
    // The name is taken from the second record, so the two pieces of text count as one record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].task.name, u"n");

    // Text around and between records, and a truncated record at the end, are ignored.
    records = ParseTimetable(QStringLiteral("junk\r\n") + good + QStringLiteral("\r\n\r\nmore") +
                             good + good.left(good.size() / 2));
    // The last copy is cut in half and has lost its <End>, which leaves the two whole ones.
    EXPECT_EQ(records.size(), 2u);

    EXPECT_TRUE(ParseTimetable(QString()).empty());
}

TEST(ParseTimetable, HugeFileIsReadInOnePass)
{
    QString text;
    for (int i = 0; i < 20000; ++i) {
        text += record("08:00:00;");
    }
    // An open header followed by 1048576 characters without an <End>: searching them again and
    // again would make the parse very slow.
    text += QStringLiteral("<start x>") + QString(1 << 20, u'x'); // never completes
    EXPECT_EQ(ParseTimetable(text).size(), 20000u);
}

TEST(ParsePathList, ItemsInOrderIgnoringTextBetween)
{
    const auto items = ParsePathList(u"<path>/a/b.mp3<pathend>顺序<mode>xx<path>\\c\\<pathend>随机"
                                     u"<mode><path>broken<pathend>");
    // The last <path> has no <mode> after it and yields no item; the "xx" between the items is
    // skipped.
    EXPECT_EQ(items, (QList<PathItem>{{QStringLiteral("/a/b.mp3"), QStringLiteral("顺序")},
                                      {QStringLiteral("\\c\\"), QStringLiteral("随机")}}));
}

TEST(NextRecordNumber, SmallestNumberNoHeaderStartsWith)
{
    EXPECT_EQ(NextRecordNumber(u""), 1);
    EXPECT_EQ(NextRecordNumber(u"<start 1>\r\n<start 2>\r\n"), 3);
    // The lowest free number is taken, not the one after the highest.
    EXPECT_EQ(NextRecordNumber(u"<start 2>\r\n"), 1);
    EXPECT_EQ(NextRecordNumber(u"<start 12>\r\n"), 2); // "<start 1" occurs in it
    // With 1 to 10 in use the answer moves on to two digits.
    EXPECT_EQ(NextRecordNumber(u"<start 1><start 2><start 3><start 4><start 5><start 6>"
                               u"<start 7><start 8><start 9><start 10>"),
              11);
    // Case matters here, unlike when TimetableFile looks up a record by its header.
    EXPECT_EQ(NextRecordNumber(u"<START 1>"), 1);
}
