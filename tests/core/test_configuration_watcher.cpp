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

// The watcher and its quiet timer need an event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
