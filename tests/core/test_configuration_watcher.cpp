#include "core/atomic_file.h"
#include "core/configuration_watcher.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace quorlin;
using namespace quorlin::test;

namespace {

class ConfigurationWatcherTest : public ProgramDirTest
{
protected:
    void SetUp() override
    {
        writeBytes(file("SystemConfiguration.DLL"), "[SYSTEM]\r\n");
        writeBytes(file("春季作息表.INI"), "old");
        watcher = std::make_unique<ConfigurationWatcher>(dir(), nullptr, 200);
        watcher->rememberTimetable(file("春季作息表.INI"));
    }
    std::unique_ptr<ConfigurationWatcher> watcher;
};

} // namespace

TEST_F(ConfigurationWatcherTest, EditsInPlaceAndReplacementsByRenameAreToldOnceQuiet)
{
    QSignalSpy timetable(watcher.get(), &ConfigurationWatcher::timetableChanged);
    QSignalSpy settings(watcher.get(), &ConfigurationWatcher::settingsChanged);
    writeBytes(file("春季作息表.INI"), "new");
    writeBytes(file("春季作息表.INI"), "newer"); // one burst, one report
    ASSERT_TRUE(timetable.wait(3000));
    QTest::qWait(400);
    EXPECT_EQ(timetable.size(), 1);
    EXPECT_EQ(settings.size(), 0);

    // Copied over from a share: written aside, then renamed onto the file.
    ASSERT_TRUE(writeFileAtomically(file("春季作息表.INI"), "from the share").ok());
    ASSERT_TRUE(timetable.wait(3000));
    ASSERT_TRUE(writeFileAtomically(file("SystemConfiguration.DLL"), "[SYSTEM]\r\nA=1\r\n").ok());
    ASSERT_TRUE(settings.wait(3000));
    EXPECT_EQ(timetable.size(), 2);
}

TEST_F(ConfigurationWatcherTest, TheProgramsOwnAppliedSaveIsNotToldAgain)
{
    QSignalSpy timetable(watcher.get(), &ConfigurationWatcher::timetableChanged);
    ASSERT_TRUE(writeFileAtomically(file("春季作息表.INI"), "saved by the editor").ok());
    watcher->rememberTimetable(file("春季作息表.INI")); // the window reloaded it at once
    EXPECT_FALSE(timetable.wait(800));
}

namespace {

QByteArray records(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i) {
        text += "<start " + QByteArray::number(i) + ">\r\n名称=铃\r\n<End>\r\n";
    }
    return text;
}

} // namespace

TEST(TimetableShape, CountsRecordsAndSeesAFileCutShort)
{
    const struct
    {
        QByteArray bytes;
        qsizetype records;
        bool whole;
    } cases[] = {
        {records(3), 3, true},
        {records(3) + "<start 4>\r\n名称=", 3, false},
        {records(2) + "<st", 2, false},
        {records(1).chopped(4), 0, false}, // "<End" not yet written
        {"", 0, true},
        {"\r\n", 0, true},
    };
    for (const auto& c : cases) {
        const TimetableShape shape = timetableShape(c.bytes);
        EXPECT_EQ(shape.records, c.records) << c.bytes.toStdString();
        EXPECT_EQ(shape.whole, c.whole) << c.bytes.toStdString();
    }
}

// A timetable written in pieces, or emptied before it is written again, is not told until it is
// whole; one that stays cut down is believed after the doubt, with how many tasks went.
TEST_F(ConfigurationWatcherTest, AHalfWrittenOrEmptiedTimetableIsNotTakenForTheTimetable)
{
    writeBytes(file("春季作息表.INI"), records(4));
    watcher = std::make_unique<ConfigurationWatcher>(dir(), nullptr, 200, 1500);
    watcher->rememberTimetable(file("春季作息表.INI"));
    QSignalSpy timetable(watcher.get(), &ConfigurationWatcher::timetableChanged);

    writeBytes(file("春季作息表.INI"), records(2) + "<start 3>\r\n名称=");
    EXPECT_FALSE(timetable.wait(700));
    writeBytes(file("春季作息表.INI"), records(5));
    ASSERT_TRUE(timetable.wait(3000));
    EXPECT_EQ(timetable.takeFirst().first().toInt(), 0);

    writeBytes(file("春季作息表.INI"), "");
    EXPECT_FALSE(timetable.wait(700));
    writeBytes(file("春季作息表.INI"), records(5) + "\r\n");
    ASSERT_TRUE(timetable.wait(3000));
    EXPECT_EQ(timetable.takeFirst().first().toInt(), 0);

    writeBytes(file("春季作息表.INI"), records(1));
    EXPECT_FALSE(timetable.wait(1000));
    ASSERT_TRUE(timetable.wait(3000)); // still one record: believed
    EXPECT_EQ(timetable.takeFirst().first().toInt(), 4);
}

// The watcher and its quiet timer need an event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
