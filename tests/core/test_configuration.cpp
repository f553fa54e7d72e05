/*
 * Checks the way from stored text to what the program works with and shows. The ConfigurationTest
 * cases write a settings file, and where needed a timetable, into the test folder and read both
 * back through LoadConfiguration, which picks the active name from the settings and loads the
 * timetable of that name. The TaskGridText cases need no folder: they build tasks from record text
 * or by hand and compare the grid's headers, cells and captions. Stored text is encoded with
 * encodeStored before it is written, as the loader expects.
 */
#include "core/clock_text.h"
#include "core/configuration.h"
#include "core/gbk_text.h"
#include "core/settings_file.h"
#include "core/task_grid_text.h"
#include "core/timetable_parser.h"
#include "test_support.h"

using namespace quorlin;
using quorlin::test::writeBytes;

namespace {

// Builds one timetable record in its stored form. Only record 1 gets a play length, 90 seconds;
// the others get 0.
QString rec(int n, const QString& times, const QString& paths = "<path>\\a.mp3<pathend>顺序<mode>",
            const QString& rain = "")
{
    // The last arg call fills three places in one pass, so a percent sign within a path is not
    // taken for a place to fill.
    return QStringLiteral("<start %1>\r\n循环=2\r\n时长=%2\r\n天气=1\r\n星期=0;1;0;0;0;0;1;\r\n"
                          "时间=%3\r\n名称=任务%1\r\n路径=%4\r\n路径2=%5\r\n<End>\r\n")
        .arg(n)
        .arg(n == 1 ? 90 : 0)
        .arg(times, paths, rain);
}

Task withMedia(const QString& paths, const QString& rain = {})
{
    Task task;
    task.paths = paths;
    task.rainPaths = rain;
    return task;
}

} // namespace

class ConfigurationTest : public quorlin::test::ProgramDirTest
{
protected:
    // Callers pass key lines that each end in CRLF; the section header is added here.
    void settings(const QString& lines)
    {
        writeBytes(SettingsFile::SettingsPath(dir()),
                   encodeStored(QStringLiteral("[SYSTEM]\r\n") + lines));
    }
};

TEST_F(ConfigurationTest, FirstStartWithNothingStored)
{
    const LoadedConfiguration config = LoadConfiguration(dir());
    EXPECT_EQ(config.names.chooser.size(), 17);
    EXPECT_EQ(config.names.activeName(), u"春季作息表");
    EXPECT_FALSE(config.names.customTicked);
    EXPECT_TRUE(config.names.customList.isEmpty());
    // The path is filled in even though no such file exists yet; fileExists carries that
    // difference.
    EXPECT_EQ(config.timetable.path, dir() + "/春季作息表.INI");
    EXPECT_FALSE(config.timetable.fileExists);
    EXPECT_TRUE(config.timetable.table.empty());
    EXPECT_EQ(config.weatherPeriodSeconds, 3600);
}

TEST_F(ConfigurationTest, LoadsTheActiveTimetableInFileOrder)
{
    settings("作息表=1\r\n");
    // A blank line parts records 1 and 2 while 3 follows 2 directly, so both spacings must split
    // into separate tasks.
    writeBytes(file("夏季作息表.INI"), encodeStored(rec(1, "08:00:00;") + "\r\n" +
                                                    rec(2, "09:00:00;") + rec(3, "10:00:00;")));
    const LoadedConfiguration config = LoadConfiguration(dir());
    EXPECT_EQ(config.names.activeName(), u"夏季作息表");
    ASSERT_TRUE(config.timetable.fileExists);
    ASSERT_EQ(config.timetable.table.size(), 3);
    EXPECT_EQ(config.timetable.table.task(3).name, u"任务3");
    // Times are held as seconds since midnight: 8 × 3600 = 28800.
    EXPECT_EQ(config.timetable.table.task(1).times, QList<int>{28800});
}

TEST_F(ConfigurationTest, CustomNames)
{
    // The comma after B ends the list and does not add an empty third name. Index 1 counts from
    // zero and so means B.
    settings("自定义作息名称=1\r\n列表=A,B,\r\n作息表=1\r\n");
    TimetableNameLists names = LoadConfiguration(dir()).names;
    const QStringList ab = {"A", "B"};
    EXPECT_EQ(names.chooser, ab);
    EXPECT_EQ(names.copySource, ab);
    EXPECT_EQ(names.copyTarget, ab);
    EXPECT_EQ(names.customList, ab);
    EXPECT_EQ(names.activeName(), u"B");
    EXPECT_EQ(names.copySourceIndex, 1);
    EXPECT_EQ(names.copyTargetIndex, 0);
    EXPECT_EQ(names.customListIndex, 1);
    EXPECT_TRUE(names.customTicked);
    EXPECT_EQ(LoadConfiguration(dir()).timetable.path, dir() + "/B.INI");

    // An index beyond the list selects the first name rather than no timetable at all.
    settings("自定义作息名称=1\r\n列表=A,B,\r\n作息表=5\r\n");
    EXPECT_EQ(LoadConfiguration(dir()).names.activeName(), u"A");

    // The option on without names keeps the fixed names, once each.
    settings("自定义作息名称=1\r\n列表=,\r\n");
    names = LoadConfiguration(dir()).names;
    EXPECT_TRUE(names.customTicked);
    EXPECT_EQ(names.chooser.size(), 17);
    EXPECT_TRUE(names.customList.isEmpty());
}

TEST_F(ConfigurationTest, BlockingShutdownWinsOverTheShutdownTime)
{
    settings("禁止关机=1\r\n关机时间=3600\r\n");
    const LoadedConfiguration config = LoadConfiguration(dir());
    // The block forces the effective time to 0, but the stored 3600 is kept both in the loaded
    // settings and in the file.
    EXPECT_EQ(config.settings.effectiveShutdownTime(), 0);
    EXPECT_EQ(config.settings.shutdownTime, 3600);
    EXPECT_EQ(SettingsFile(dir()).read(u"关机时间"), u"3600");
}

TEST(TaskGridText, HeaderAndWidths)
{
    const QStringList headers = taskGridHeaders();
    ASSERT_EQ(headers.size(), kTaskGridColumns);
    EXPECT_EQ(headers[2], u"音 乐 或 目 录");
    EXPECT_EQ(headers[3], u"日");
    EXPECT_EQ(headers[12], u"方式");
    EXPECT_EQ(headers[13], u"播放时长");
    EXPECT_EQ(headers[49], u"时间36");
    const QList<int> widths = taskGridWidths();
    ASSERT_EQ(widths.size(), kTaskGridColumns);
    // Width 0 hides this column, which carries the record's start marker rather than something to
    // read.
    EXPECT_EQ(widths[12], 0);
    EXPECT_EQ(widths[49], 90);
}

TEST(TaskGridText, RowCells)
{
    QString times;
    // Entry i is i minutes past one o'clock, so a cell shows which entry it came from: the first
    // is 01:01:00 and the 36th 01:36:00. The second is midnight instead.
    for (int i = 1; i <= 40; ++i) {
        times += i == 2 ? QStringLiteral("00:00:00;") : FormatClock(3600 + i * 60) + u';';
    }
    const auto records = ParseTimetable(rec(1, times));
    ASSERT_EQ(records.size(), 1u);
    // The row number 7 is separate from the record's own number 1, so the two cannot be mixed up
    // unnoticed.
    const QStringList cells = taskGridRow(7, records[0]);
    ASSERT_EQ(cells.size(), kTaskGridColumns);
    EXPECT_EQ(cells[0], u"7");
    EXPECT_EQ(cells[1], u"任务1");
    EXPECT_EQ(cells.mid(3, 7), QStringList({"", "√", "", "", "", "", "√"}));
    EXPECT_EQ(cells[10], u"2");
    EXPECT_EQ(cells[11], u"√");
    EXPECT_EQ(cells[12], u"<start 1>\r\n");
    EXPECT_EQ(cells[13], u"00:01:30");
    EXPECT_EQ(cells[14], u"01:01:00");
    // The cell stays blank instead of the later times moving up: the third entry is still in
    // column 16. The time columns thus follow the listed positions, not task.times, which has
    // dropped the midnight entry and holds 39 of the 40.
    EXPECT_EQ(cells[15], u""); // the second listed time is 00:00:00
    EXPECT_EQ(cells[16], u"01:03:00");
    EXPECT_EQ(cells[49], u"01:36:00");
    EXPECT_EQ(records[0].task.times.size(), 39); // all listed times stay in the task
}

TEST(TaskGridText, MediaCaption)
{
    const auto item = [](const char* path) {
        return QStringLiteral("<path>") + QString::fromUtf8(path) + "<pathend>顺序<mode>";
    };
    struct Case
    {
        Task task;
        const char* caption;
    };
    // Both slash styles part a path, and a slash at the end marks a folder. Normal and rain files
    // count together, so one of each already gives the caption for several files, named after the
    // normal one. A rain file on its own is named like a single normal file.
    const Case cases[] = {
        {withMedia(item("D:\\铃声\\上课.mp3")), "上课.mp3"},
        {withMedia(item("D:\\音乐\\")), "音乐\\ (目录)"},
        {withMedia(item("/srv/音乐/")), "音乐/ (目录)"},
        {withMedia(item("\\铃声\\上课.mp3") + item("\\铃声\\下课.mp3")),
         "上课.mp3... （多个文件）"},
        {withMedia(item("\\铃声\\上课.mp3"), item("\\铃声\\雨.mp3")), "上课.mp3... （多个文件）"},
        {withMedia("", item("\\铃声\\雨.mp3")), "雨.mp3"},
        {withMedia(item("a.mp3")), "a.mp3"},
        {withMedia(""), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mediaCaption(c.task), QString::fromUtf8(c.caption)) << c.caption;
    }
}
