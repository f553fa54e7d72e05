/*
 * Exercises file writing in a real folder: what remains when a write runs out of room, which mode
 * a written file gets, and which leftover temporary copies are cleared. The first test goes
 * through SettingsFile and TimetableFile, while the others call writeFileAtomically and
 * removeStaleTemporaryCopies directly. The size limit and the umask would affect later writes as
 * well, so each is held for a short stretch and ended before the results are judged.
 */
#include "core/atomic_file.h"
#include "core/settings_file.h"
#include "core/timetable_file.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>

#include <utime.h>

using namespace quorlin;
using namespace quorlin::test;

namespace {

class AtomicFileTest : public ProgramDirTest
{
protected:
    // Hidden files are listed too, so a temporary copy left behind would break the exact
    // comparisons.
    QStringList names() const { return QDir(dir()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

TEST_F(AtomicFileTest, FullDiskLeavesEveryStoredFileAsItWasAndSaysWhy)
{
    writeBytes(file("SystemConfiguration.DLL"), encodeStored(u"[SYSTEM]\r\n作息表=0\r\n"));
    const QByteArray oldSettings = readBytes(file("SystemConfiguration.DLL"));
    const QByteArray oldTimetable(8000, 'x');
    writeBytes(file("春季作息表.INI"), oldTimetable);

    // Declared outside the block because the limit ends with it. Both writes overrun 8192 bytes:
    // the setting alone has 9000 digits, and the timetable would grow from 8000 to 8400.
    WriteResult settingsWrite;
    WriteResult appended;
    {
        const FileSizeLimit limit(8192); // room for the old bytes, not for what is added
        settingsWrite = SettingsFile(dir()).write(u"作息表", QString(9000, u'9'));
        appended = TimetableFile(file("春季作息表.INI")).AppendTaskRecord(QString(400, u'y'));
    }
    for (const WriteResult& result : {settingsWrite, appended}) {
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("无法写入文件 ") + dir()))
            << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QStringLiteral("：File too large")))
            << result.error.toStdString();
    }
    EXPECT_EQ(readBytes(file("SystemConfiguration.DLL")), oldSettings);
    EXPECT_EQ(readBytes(file("春季作息表.INI")), oldTimetable);
    EXPECT_EQ(names(), QStringList({"SystemConfiguration.DLL", "春季作息表.INI"}));

    // With room again the same writes land whole.
    ASSERT_TRUE(TimetableFile(file("春季作息表.INI")).AppendTaskRecord(QString(400, u'y')).ok());
    EXPECT_EQ(readBytes(file("春季作息表.INI")).size(), 8400);
}

TEST_F(AtomicFileTest, ReplacedFileKeepsItsModeAndANewOneGetsTheUsualMode)
{
    writeBytes(file("a.INI"), "old");
    QFile::setPermissions(file("a.INI"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(writeFileAtomically(file("a.INI"), "new").ok());
    EXPECT_EQ(readBytes(file("a.INI")), "new");
    const auto kept = QFileInfo(file("a.INI")).permissions();
    EXPECT_TRUE(kept.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // A file made afresh under a common umask such as 022 would be readable by others, so this
    // shows that the old mode was carried over.
    EXPECT_FALSE(kept & (QFile::WriteGroup | QFile::ReadOther));

    ASSERT_TRUE(writeFileAtomically(file("b.INI"), "").ok());
    EXPECT_TRUE(QFileInfo(file("b.INI")).permissions() & QFile::ReadOther);

    // Under the service's umask a new file is the group's only, and the mask is left as it was.
    const mode_t before = ::umask(027);
    const bool written = writeFileAtomically(file("c.INI"), "").ok();
    // Putting the old mask back also returns the one in force, 027 if the write left it alone.
    // This comes before the assertion so that a failure cannot leave later tests under the tighter
    // mask.
    const mode_t after = ::umask(before);
    ASSERT_TRUE(written);
    EXPECT_EQ(after, mode_t(027));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(file("c.INI")).permissions() & others, QFile::ReadGroup);
}

TEST_F(AtomicFileTest, StaleTemporaryCopiesAreRemovedAtStartAndFreshOnesKept)
{
    writeBytes(file("春季作息表.INI"), "kept");
    writeBytes(file("春季作息表.INI.quorlin-HqkRIp"), "left by a kill");
    writeBytes(file("SystemConfiguration.DLL.quorlin-a1B2c3"), "being written now");
    writeBytes(file("春季作息表.INI.HqkRIp"), "not ours");
    const QDateTime now = QDateTime::currentDateTime();
    utimbuf old{};
    old.actime = old.modtime = time_t(now.addSecs(-120).toSecsSinceEpoch());
    // Both files are made 120 seconds old, but one lacks the .quorlin- part in its name, so age
    // alone does not get a file removed.
    for (const char* name : {"春季作息表.INI.quorlin-HqkRIp", "春季作息表.INI.HqkRIp"}) {
        utime(QFile::encodeName(file(QString::fromUtf8(name))).constData(), &old);
    }

    EXPECT_EQ(removeStaleTemporaryCopies(dir(), now), QStringList{"春季作息表.INI.quorlin-HqkRIp"});
    EXPECT_EQ(names(), QStringList({"SystemConfiguration.DLL.quorlin-a1B2c3", "春季作息表.INI",
                                    "春季作息表.INI.HqkRIp"}));
}
