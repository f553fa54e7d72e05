/*
 * Tests how the state of the task editor becomes a text record and reaches the timetable file. The
 * fixture starts from a state that passes the checks, and each test changes a few fields of it.
 * save() runs the whole way to the file and remembers the new header, while record() only builds
 * the text. A refused save comes back as a SaveProblem, which says what to show, where to put the
 * focus and whether the user may confirm it.
 */
#include "core/gbk_text.h"
#include "core/save_task.h"
#include "core/timetable_file.h"
#include "test_support.h"

#include <QDir>

using namespace quorlin;
using quorlin::test::readBytes;
using quorlin::test::writeBytes;

class SaveTaskTest : public quorlin::test::ProgramDirTest
{
protected:
    TimetableFile timetable{dir() + "/春季作息表.INI"};
    EditorState state;
    QString savedHeader; // of the last record saved

    void SetUp() override
    {
        QDir(dir()).mkpath("铃声");
        // The bell must exist, because a missing file stops the save. One letter is enough, since
        // the contents are not checked.
        writeBytes(file("铃声/上课.mp3"), "x");
        state.times = {"08:00:00"};
        state.media = {{file("铃声/上课.mp3"), "顺序", ""}};
        state.name = "上课铃声";
        state.loopCount = "1";
        // Seven flags in the order of the 星期 line, here written as 0;1;1;1;1;1;0;.
        state.weekdays = {false, true, true, true, true, true, false};
    }

    // Gives nullopt when the task was saved and the problem otherwise. savedHeader changes only on
    // success, so after a refusal it still holds the header from before.
    std::optional<SaveProblem> save(SaveMode mode = SaveMode::NewTask, const QString& header = {},
                                    bool emptyNameAccepted = false)
    {
        auto saved = SaveTask(state, mode, {header, 0}, dir(), timetable, emptyNameAccepted);
        if (auto* problem = std::get_if<SaveProblem>(&saved)) {
            return *problem;
        }
        savedHeader = std::get<QString>(saved);
        return std::nullopt;
    }

    // A problem gives an empty string here, so a contains() check on it fails instead of throwing.
    QString record() const
    {
        auto built = BuildTaskRecord(state, SaveMode::NewTask, 1, dir(), true);
        return std::holds_alternative<QString>(built) ? std::get<QString>(built) : QString();
    }
};

TEST_F(SaveTaskTest, FirstSaveCreatesTheFileWithOneRecord)
{
    ASSERT_EQ(save(), std::nullopt);
    // Compares the whole file in its stored encoding. The program directory is replaced by <path>,
    // slashes become backslashes, and the empty 路径2 list still gets its line.
    EXPECT_EQ(
        readBytes(timetable.path()),
        encodeStored(u"<start 1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=0;1;1;1;1;1;0;\r\n"
                     u"时间=08:00:00;\r\n名称=上课铃声\r\n"
                     u"路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode>\r\n路径2=\r\n<End>\r\n"));
}

TEST_F(SaveTaskTest, NumbersFollowTheFile)
{
    ASSERT_EQ(save(), std::nullopt);
    ASSERT_EQ(save(), std::nullopt);
    ASSERT_EQ(save(), std::nullopt);
    EXPECT_TRUE(timetable.readText().text.contains("<start 3>"));
    ASSERT_TRUE(timetable.RemoveTaskRecord("<start 1>", 0).ok());
    ASSERT_EQ(save(), std::nullopt);
    const QString text = timetable.readText().text;
    // The new record takes the free number but goes to the end of the file, so numbers tell
    // nothing about the order of the records.
    EXPECT_GT(text.indexOf("<start 1>"), text.indexOf("<start 3>")); // number 1 is free again
}

TEST_F(SaveTaskTest, ChecksStopTheSaveWithTheirMessage)
{
    struct Case
    {
        const char* what;
        std::function<void(EditorState&)> change;
        QString message;
        SaveFocus focus;
        int row;
    };
    const Case cases[] = {
        {"no media", [](EditorState& s) { s.media.clear(); }, "没有选择要播放的音乐",
         SaveFocus::None, 0},
        {"no time", [](EditorState& s) { s.times.clear(); }, "你最少需要填写一个时间",
         SaveFocus::TimeEntry, 0},
        {"repeated time",
         [](EditorState& s) {
             // The blank entry counts as a row and the second of the two equal times is reported,
             // so the row is 4 and not 3.
             s.times = {"07:00:00", "", "08:00:00", "07:00:00"};
         },
         "设置的时间“07:00:00”有重复，请重新设置", SaveFocus::TimeList, 4},
        {"missing file",
         [&](EditorState& s) {
             s.media.append({file("铃声/无.mp3"), "顺序", ""});
         },
         "你选择的音乐文件，可能不存在，请检查配置！\r\n" + file("铃声/无.mp3"), SaveFocus::None,
         0},
        {"missing relative file",
         [](EditorState& s) {
             // A path relative to the program directory starts with a backslash and is shown in
             // the message as it stands, not as the full path.
             s.media = {{"\\铃声\\无.mp3", "顺序", ""}};
         },
         "你选择的音乐文件，可能不存在，请检查配置！\r\n\\铃声\\无.mp3", SaveFocus::None, 0},
    };
    for (const Case& c : cases) {
        // Each case works on the fixture's own state, so it is put back afterwards and the changes
        // do not add up.
        EditorState saved = state;
        c.change(state);
        const auto problem = save();
        ASSERT_TRUE(problem.has_value()) << c.what;
        EXPECT_EQ(problem->message, c.message) << c.what;
        EXPECT_EQ(problem->focus, c.focus) << c.what;
        EXPECT_EQ(problem->timeRow, c.row) << c.what;
        EXPECT_FALSE(problem->question) << c.what;
        state = saved;
    }
    EXPECT_FALSE(timetable.exists());
}

TEST_F(SaveTaskTest, OnlyTimesAsTheTimetableStoresThemAreSaved)
{
    // Besides wrong lengths and ranges, the list has a trailing line break and full-width digits,
    // which a loose pattern or a check for any Unicode digit would let through.
    for (const char* typed : {"9:5", "9:05:00", "24:00:00", "08:60:00", "08:00:60", "08:00",
                              "08:00:00:", " 08:00:00", "08:00:00\n", "０８:00:00", "8a:00:00"}) {
        // The good time in front makes the bad one row 2, which shows that rows count from 1.
        state.times = {"07:00:00", QString::fromUtf8(typed)};
        const auto problem = save();
        ASSERT_TRUE(problem.has_value()) << typed;
        EXPECT_EQ(
            problem->message,
            QStringLiteral("设置的时间“%1”格式不对，请重新设置").arg(QString::fromUtf8(typed)));
        EXPECT_EQ(problem->focus, SaveFocus::TimeList) << typed;
        EXPECT_EQ(problem->timeRow, 2) << typed;
    }
    EXPECT_FALSE(timetable.exists());
    // The first and the last second of a day are both accepted.
    state.times = {"00:00:00", "23:59:59"};
    EXPECT_EQ(save(), std::nullopt);
}

TEST_F(SaveTaskTest, EmptyNameIsAskedAbout)
{
    state.name = "";
    const auto problem = save();
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->question);
    EXPECT_EQ(problem->message, u"您没有输入名称，真的不需要输入名称吗？");
    EXPECT_EQ(problem->focus, SaveFocus::NameBox);
    EXPECT_FALSE(timetable.exists());
    // The same save goes through once the question is answered with yes, and the record keeps an
    // empty 名称 line.
    ASSERT_EQ(save(SaveMode::NewTask, {}, true), std::nullopt);
    EXPECT_TRUE(timetable.readText().text.contains("名称=\r\n"));

    state.name = "  早操 ";
    EXPECT_TRUE(record().contains("名称=早操\r\n"));
}

TEST_F(SaveTaskTest, RecordLines)
{
    struct Case
    {
        std::function<void(EditorState&)> change;
        const char* line;
    };
    // A loop count of 0 or nothing becomes 1. A limit of 1 minute 30 seconds is stored as 90, but
    // only while its box is ticked, otherwise as 0. Blank times are left out.
    const Case cases[] = {
        {[](EditorState& s) { s.loopCount = "0"; }, "循环=1\r\n"},
        {[](EditorState& s) { s.loopCount = ""; }, "循环=1\r\n"},
        {[](EditorState& s) { s.loopCount = "3"; }, "循环=3\r\n"},
        {[](EditorState& s) { s.limitTicked = true, s.limitMinutes = "1", s.limitSeconds = "30"; },
         "时长=90\r\n"},
        {[](EditorState& s) { s.limitMinutes = "1", s.limitSeconds = "30"; }, "时长=0\r\n"},
        {[](EditorState& s) { s.weekdays = {true, false, false, false, false, false, true}; },
         "星期=1;0;0;0;0;0;1;\r\n"},
        {[](EditorState& s) {
             s.times = {"08:00:00", "", "09:00:00"};
         },
         "时间=08:00:00;09:00:00;\r\n"},
    };
    for (const Case& c : cases) {
        EditorState saved = state;
        c.change(state);
        EXPECT_TRUE(record().contains(QString::fromUtf8(c.line))) << c.line;
        state = saved;
    }
}

TEST_F(SaveTaskTest, MediaGoToTheirListsInStoredForm)
{
    writeBytes(file("雨.mp3"), "x");
    // The third field ties an entry to the rain list. Both 无 and an empty text mean that it is not
    // tied.
    state.media = {{file("铃声/上课.mp3"), "顺序", "下雨第二条"},
                   {file("雨.mp3"), "随机", "无"},
                   {"/elsewhere/音乐/", "随机", ""},
                   {dir() + "/", "顺序", ""}}; // the program directory itself is dropped
    // With the weather box off, the tie is ignored and everything goes into the first list in its
    // order. A path outside the program directory is kept in full with its own slashes.
    EXPECT_TRUE(record().contains(
        "路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode><path>\\雨.mp3<pathend>随机<mode>"
        "<path>/elsewhere/音乐/<pathend>随机<mode>\r\n路径2=\r\n"));

    // With the box on, the tied entry moves to 路径2 and the others keep their order.
    state.weatherTicked = true;
    EXPECT_TRUE(record().contains("路径=<path>\\雨.mp3<pathend>随机<mode><path>/elsewhere/音乐/"
                                  "<pathend>随机<mode>\r\n路径2=<path>\\铃声\\上课.mp3<pathend>顺序"
                                  "<mode>\r\n<End>"));
}

TEST_F(SaveTaskTest, ModifyRewritesTheTaskInPlaceUnderANewHeader)
{
    ASSERT_EQ(save(), std::nullopt);
    EXPECT_EQ(savedHeader, "<start 1>\r\n");
    state.name = "第二";
    ASSERT_EQ(save(), std::nullopt);

    // Only the name changes, which once went unsaved.
    state.name = "改过";
    ASSERT_EQ(save(SaveMode::ModifiedTask, "<start 1>\r\n"), std::nullopt);
    // Numbers 1 and 2 are both still in use when the new one is chosen, so the rewritten task
    // becomes 3.
    EXPECT_EQ(savedHeader, "<start 3>\r\n");
    const QString text = timetable.readText().text;
    // The new header stands first in the file. Removing the task and adding it at the end would
    // have left number 2 there.
    EXPECT_TRUE(text.startsWith("<start 3>\r\n"));
    EXPECT_LT(text.indexOf("名称=改过\r\n路径"), text.indexOf("名称=第二"));
    EXPECT_TRUE(text.contains("<End>\r\n<start 2>")); // the old line break stays
}
