/*
 * Runs TimetableFile against real files in a temporary directory and compares the raw bytes after
 * a change, so that an edit which disturbs neighbouring records shows up. Records are built by
 * rec(), stored with encodeStored() and read back through the fixture's bytes(). The remaining
 * tests cover which names make a timetable path, writes that cannot succeed, and the translation
 * of media paths between their stored form and the file system.
 */
#include "core/gbk_text.h"
#include "core/media_path.h"
#include "core/timetable_file.h"
#include "test_support.h"

using namespace quorlin;
using quorlin::test::readBytes;
using quorlin::test::writeBytes;

namespace {

// With lineBreak false the text ends right after <End>. The replace tests pass that form, because
// the old record's line break stays in the file.
QString rec(int n, const QString& name, bool lineBreak = true)
{
    return QStringLiteral("<start %1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=0;1;1;1;1;1;0;\r\n"
                          "时间=08:00:00;\r\n名称=%2\r\n路径=\r\n路径2=\r\n<End>")
               .arg(n)
               .arg(name) +
           (lineBreak ? QStringLiteral("\r\n") : QString());
}

} // namespace

class TimetableFileTest : public quorlin::test::ProgramDirTest
{
protected:
    // The base class is constructed first, so the temporary directory exists when dir() is called
    // here.
    TimetableFile timetable{dir() + "/春季作息表.INI"};
    QByteArray bytes() const { return readBytes(timetable.path()); }
};

TEST(TimetablePath, NamesStayInTheProgramDirectory)
{
    EXPECT_EQ(TimetablePath("/p", QStringLiteral("春季作息表")), u"/p/春季作息表.INI");
    EXPECT_EQ(TimetablePath("/p", QStringLiteral("A B")), u"/p/A B.INI");
    // Two dots are refused even inside a name, as in "a..b", and so are control characters.
    for (const char* bad : {"", "../x", "a/b", "a\\b", "..", "a..b", "x\ty", "x\ny"}) {
        EXPECT_EQ(TimetablePath("/p", QString::fromUtf8(bad)), std::nullopt) << bad;
    }
}

TEST_F(TimetableFileTest, AppendCreatesAndExtends)
{
    EXPECT_FALSE(timetable.exists());
    // A missing file reads as empty text.
    EXPECT_EQ(timetable.readText().text, u"");
    ASSERT_TRUE(timetable.AppendTaskRecord(rec(1, "上课")).ok());
    ASSERT_TRUE(timetable.AppendTaskRecord(rec(2, "下课")).ok());
    EXPECT_EQ(bytes(), encodeStored(rec(1, "上课") + rec(2, "下课")));
}

TEST_F(TimetableFileTest, ReplaceKeepsThePlaceAndTheLineBreak)
{
    writeBytes(timetable.path(), encodeStored(rec(1, "A") + rec(2, "B") + rec(3, "C")));
    // The header is matched without regard to case: <START 2> finds <start 2>.
    ASSERT_TRUE(timetable.ReplaceTaskRecord("<START 2>\r\n", 0, rec(4, "B2", false)).ok());
    EXPECT_EQ(bytes(), encodeStored(rec(1, "A") + rec(4, "B2") + rec(3, "C")));
}

TEST_F(TimetableFileTest, RemoveFindsTheRecordByItsHeader)
{
    // Two records alike but for their header: removing the second keeps the first.
    writeBytes(timetable.path(), encodeStored(rec(1, "同") + rec(2, "同")));
    ASSERT_TRUE(timetable.RemoveTaskRecord("<start 2>\r\n", 0).ok());
    EXPECT_EQ(bytes(), encodeStored(rec(1, "同") + "\r\n")); // a blank line stays behind
}

TEST_F(TimetableFileTest, MissingRecordIsReportedAndNothingWritten)
{
    writeBytes(timetable.path(), encodeStored(rec(1, "A")));
    EXPECT_FALSE(timetable.ReplaceTaskRecord("<start 9>\r\n", 0, rec(9, "X", false)).ok());
    EXPECT_FALSE(timetable.RemoveTaskRecord("<start 9>\r\n", 0).ok());
    EXPECT_EQ(bytes(), encodeStored(rec(1, "A")));
}

TEST_F(TimetableFileTest, BytesOutsideTheChangedRecordSurvive)
{
    // Puts bytes that do not decode into the first record; writing the file back from decoded text
    // would change them.
    const QByteArray damaged = encodeStored(rec(1, "A")).replace("A", QByteArray("\xff\x80", 2));
    writeBytes(timetable.path(), damaged + encodeStored(rec(2, "B")));
    EXPECT_TRUE(timetable.readText().hadInvalidBytes);
    // The header is also found when given without its line break.
    ASSERT_TRUE(timetable.ReplaceTaskRecord("<start 2>", 0, rec(3, "C", false)).ok());
    EXPECT_EQ(bytes(), damaged + encodeStored(rec(3, "C", false) + "\r\n"));
}

TEST_F(TimetableFileTest, ClearLeavesAnEmptyFile)
{
    writeBytes(timetable.path(), encodeStored(rec(1, "A")));
    ASSERT_TRUE(timetable.ClearTimetable().ok());
    EXPECT_TRUE(timetable.exists());
    EXPECT_EQ(bytes().size(), 0);
}

TEST(TimetableFileWrite, FailedWriteIsReported)
{
    // The parent folder does not exist, so no file can be created in it.
    const TimetableFile nowhere(QStringLiteral("/nonexistent-quorlin-folder/x.INI"));
    EXPECT_FALSE(nowhere.AppendTaskRecord(rec(1, "A")).ok());
    EXPECT_FALSE(nowhere.ClearTimetable().ok());
}

TEST(MediaPath, ProgramRelativePathsFollowTheProgramDirectory)
{
    // A leading backslash marks a path below the program directory, and its backslashes become
    // slashes.
    EXPECT_EQ(resolveStoredPath("/new/home", "\\铃声\\上课.mp3"), u"/new/home/铃声/上课.mp3");
    EXPECT_EQ(resolveStoredPath("/new/home", "\\音乐\\"), u"/new/home/音乐/");
    EXPECT_EQ(resolveStoredPath("/new/home", "/srv/a.mp3"), u"/srv/a.mp3");
    // A drive letter makes the path absolute, so it comes back untouched.
    EXPECT_EQ(resolveStoredPath("/new/home", "D:\\a.mp3"), u"D:\\a.mp3");
    EXPECT_EQ(toStoredPath("/home", "/home/铃声/上课.mp3"), u"\\铃声\\上课.mp3");
    // The directory has to match as a whole name: "/home" is a prefix of "/home2" as text, but not
    // its parent.
    EXPECT_EQ(toStoredPath("/home", "/home2/a.mp3"), u"/home2/a.mp3");
    EXPECT_EQ(toStoredPath("/home", "/home/"), u"\\");
}
