/*
 * Checks how the program's folder is chosen and how a new user's folder is filled. The choice runs
 * as a table of inputs over real temporary folders, since one rule depends on what a folder holds.
 * The filling is run twice on one folder, first before it exists and then after a file in it has
 * changed.
 */
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "program_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;

TEST(ProgramHome, TheNamedFolderThenAPortableCopyThenTheUsersOwn)
{
    QTemporaryDir tmp;
    const QString portable = tmp.filePath("portable");
    const QString bare = tmp.filePath("bare");
    const QString user = tmp.filePath("user/Quorlin");
    QDir().mkpath(portable);
    QDir().mkpath(bare);
    QFile settings(portable + "/SystemConfiguration.DLL");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();

    struct Case
    {
        QString option, environment, executableDir, expected;
    };
    // The rows go down in precedence: a source that wins has later ones filled in beside it, which
    // must lose. The first row also shows the path cleaned, a/../chosen becoming chosen.
    const Case cases[] = {
        {tmp.filePath("a/../chosen"), "/env", portable, tmp.filePath("chosen")},
        {"", tmp.filePath("env"), portable, tmp.filePath("env")},
        {"", "", portable, portable},
        {"", "", bare, user},                      // no settings file: not a portable copy
        {"", "", tmp.filePath("missing"), user},   // installed where it cannot write
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseProgramHome(c.option, c.environment, c.executableDir, user), c.expected)
            << c.option.toStdString() << '|' << c.environment.toStdString() << '|'
            << c.executableDir.toStdString();
    }
}

TEST(ProgramHome, AFirstStartFillsTheUsersFolderWithNothingToRing)
{
    QTemporaryDir tmp;
    const QString home = tmp.filePath("share/Quorlin");
    ASSERT_TRUE(prepareUserHome(home).ok());
    EXPECT_EQ(QDir(home).entryList(QDir::Files), QStringList({"SystemConfiguration.DLL", "春季作息表.INI"}));
    EXPECT_EQ(QFileInfo(home + "/春季作息表.INI").size(), 0);
    EXPECT_EQ(SettingsFile(home).read(keys::ToTray), u"1"); // the window's X keeps the bells
    EXPECT_EQ(SettingsFile(home).read(keys::SignalTime), u"0"); // no pre-bell signal at 0 s

    // Later starts keep what the school has written.
    QFile timetable(home + "/春季作息表.INI");
    // Opening for writing empties the file, so it then holds just the 4 bytes of "kept"; a second
    // filling that wrote it again would bring the size back to 0.
    ASSERT_TRUE(timetable.open(QIODevice::WriteOnly));
    timetable.write("kept");
    timetable.close();
    ASSERT_TRUE(prepareUserHome(home).ok());
    EXPECT_EQ(QFileInfo(home + "/春季作息表.INI").size(), 4);
}
