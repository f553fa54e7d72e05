/*
 * Tests logging at two levels. The Log cases install the message handler, send messages through
 * the logging categories and read back the log file or the captured stderr. The LogFileTest cases
 * call LogFile directly, opening it first and then appending with dates they choose, so day
 * changes need no waiting. The date passed in decides when quorlin.log is moved to an archive
 * named after its day and which old archives are removed.
 */
#include "core/log.h"
#include "core/log_file.h"
#include "test_support.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorlin;
using quorlin::test::readBytes;
using quorlin::test::writeBytes;

namespace {

class Log : public quorlin::test::ProgramDirTest
{
protected:
    // The handler belongs to the whole process, so without this later messages would still go to
    // the one set up for this test's folder.
    void TearDown() override { qInstallMessageHandler(nullptr); }
    QString logText() const { return QString::fromUtf8(readBytes(file("日志/quorlin.log"))); }
};

} // namespace

TEST_F(Log, EachMessageIsOneStampedLineWithItsLevelAndCategory)
{
    installLogging(dir(), false);
    qCWarning(logPlayer) << "cannot play 坏.mp3";
    // The line break inside the message must come out as a space, or one message would take two
    // lines in the file.
    qCInfo(logSchedule, "first\nsecond");
    const QStringList lines = logText().split(u'\n');
    // Two messages make three parts, since the last line also ends in a line feed and leaves an
    // empty part after it.
    ASSERT_EQ(lines.size(), 3) << logText().toStdString();
    const QString stamp = QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\t)");
    EXPECT_TRUE(QRegularExpression(stamp + "warning\tquorlin.player\tcannot play 坏.mp3$")
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression(stamp + "info\tquorlin.schedule\tfirst second$")
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], "");
}

TEST_F(Log, AFolderThatCannotBeWrittenSendsLinesToStderrAndSaysSoOnce)
{
    // A plain file in the folder's place stops the folder from being made even when the tests run
    // as root, whom permissions would not stop.
    writeBytes(file("日志"), "a file where the log folder should be");
    testing::internal::CaptureStderr();
    installLogging(dir(), false);
    qCWarning(logPlatform) << "cannot block shutdown";
    qCWarning(logPlatform) << "cannot power off";
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(err.count("cannot write the log"), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("\twarning\tquorlin.platform\tcannot block shutdown\n"));
    EXPECT_TRUE(err.contains("\twarning\tquorlin.platform\tcannot power off\n"));
}

TEST_F(Log, UnderSystemdStderrLinesCarryTheirJournalPriority)
{
    testing::internal::CaptureStderr();
    struct stat captured{};
    // systemd sets JOURNAL_STREAM to the device and inode of the stream joined to the journal, so
    // a program can compare them with its own stderr. The capture must start first, because it
    // points stderr at another file, and that file's numbers are the ones needed here.
    ASSERT_EQ(fstat(STDERR_FILENO, &captured), 0);
    qputenv("JOURNAL_STREAM", QByteArray::number(quint64(captured.st_dev)) + ':' +
                                  QByteArray::number(quint64(captured.st_ino)));
    installLogging(dir(), true);
    // The variable can go once logging is installed; the lines below still get their prefix. Left
    // set, it could reach later tests.
    qunsetenv("JOURNAL_STREAM");
    qCWarning(logPlayer) << "cannot play 坏.mp3";
    qCInfo(logSchedule) << "rang";
    const QStringList lines =
        QString::fromStdString(testing::internal::GetCapturedStderr()).split(u'\n');
    ASSERT_GE(lines.size(), 2);
    // The prefixes are syslog levels: 4 is a warning and 6 is information.
    EXPECT_TRUE(lines[0].startsWith("<4>") && lines[0].endsWith("cannot play 坏.mp3"));
    EXPECT_TRUE(lines[1].startsWith("<6>") && lines[1].endsWith("rang"));
    EXPECT_FALSE(logText().contains('<')); // the file's lines stay as they are
}

class LogFileTest : public quorlin::test::ProgramDirTest
{
protected:
    // A fixed day keeps the expected archive names the same whenever the tests run.
    const QDate day{2026, 9, 1};
    QString logFolder() const { return file("日志"); }
    QByteArray read(const QString& name) const { return readBytes(logFolder() + "/" + name); }
    std::string names() const
    {
        return QDir(logFolder()).entryList(QDir::Files, QDir::Name).join(u' ').toStdString();
    }
};

TEST_F(LogFileTest, ANewDayArchivesTheFileUnderItsDateAndRemovesFilesOlderThanAWeek)
{
    QDir().mkpath(logFolder());
    for (const char* name : {"quorlin.log.2026-08-23", "quorlin.log.2026-08-24",
                             "quorlin.log.2026-08-25", "quorlin.log.notes"}) {
        writeBytes(logFolder() + "/" + name, "old\n");
    }
    LogFile log(logFolder());
    ASSERT_TRUE(log.open(day));
    // Seven days before 2026-09-01 is 2026-08-25, which is still kept, while the two days before
    // it go. The notes file has no date in its name and is left alone.
    EXPECT_EQ(names(), "quorlin.log quorlin.log.2026-08-25 quorlin.log.notes");

    ASSERT_TRUE(log.append(day, "2026-09-01 23:59:59.999\tlast bell\n"));
    ASSERT_TRUE(log.append(day.addDays(1), "2026-09-02 00:00:00.000\tnew day\n"));
    EXPECT_EQ(read("quorlin.log.2026-09-01"), "2026-09-01 23:59:59.999\tlast bell\n");
    EXPECT_EQ(read("quorlin.log"), "2026-09-02 00:00:00.000\tnew day\n");
    // Moving on to 2026-09-02 shifts the limit to 2026-08-26, so the archive of 2026-08-25 goes
    // now, without a new open.
    EXPECT_EQ(names(), "quorlin.log quorlin.log.2026-09-01 quorlin.log.notes");
}

TEST_F(LogFileTest, StartedOnALaterDayArchivesTheLinesOfTheDayTheyWereWritten)
{
    QDir().mkpath(logFolder());
    // The test has only just written this file, so its modification time is the day of the run;
    // the expected archive date is the one in the line's stamp.
    writeBytes(logFolder() + "/quorlin.log", "2026-08-30 07:55:00.000\tbell\n");
    LogFile log(logFolder());
    ASSERT_TRUE(log.open(day));
    ASSERT_TRUE(log.append(day, "2026-09-01 07:55:00.000\tbell\n"));
    EXPECT_EQ(read("quorlin.log.2026-08-30"), "2026-08-30 07:55:00.000\tbell\n");
    EXPECT_EQ(read("quorlin.log"), "2026-09-01 07:55:00.000\tbell\n");
}

TEST_F(LogFileTest, AClockSetBackOverMidnightLosesNoLine)
{
    LogFile log(logFolder());
    ASSERT_TRUE(log.open(day));
    const QDate next = day.addDays(1);
    ASSERT_TRUE(log.append(day, "a\n"));
    ASSERT_TRUE(log.append(next, "b\n"));
    ASSERT_TRUE(log.append(day, "c\n"));
    ASSERT_TRUE(log.append(next, "d\n"));
    // Going back to the first day archives b under 09-02, and going forward again archives c under
    // 09-01, where a already is. The second archiving must add to that file, as replacing it would
    // lose a.
    EXPECT_EQ(read("quorlin.log.2026-09-01"), "a\nc\n");
    EXPECT_EQ(read("quorlin.log.2026-09-02"), "b\n");
    EXPECT_EQ(read("quorlin.log"), "d\n");
}

TEST_F(LogFileTest, ADaysFileStopsAtItsSizeAndTheNextDayStartsAfresh)
{
    LogFile log(logFolder());
    ASSERT_TRUE(log.open(day));
    const QByteArray line = QByteArray(1023, 'x') + '\n';
    // Each line is 1024 bytes, and the loop runs until the total offered has passed the limit, so
    // the closing notice must be in the file by then.
    for (qint64 written = 0; written <= LogFile::kMaxBytesPerDay; written += line.size()) {
        ASSERT_TRUE(log.append(day, line));
    }
    // A dropped line still returns true, so reaching the limit does not count as a failed write.
    ASSERT_TRUE(log.append(day, "dropped\n"));
    const QByteArray full = read("quorlin.log");
    EXPECT_LE(full.size(), LogFile::kMaxBytesPerDay + 200);
    EXPECT_TRUE(full.endsWith("later lines of this day are dropped\n"));
    // The leading line feed matters: the notice itself ends in "dropped" after a space and must
    // not match.
    EXPECT_FALSE(full.contains("\ndropped\n"));
    ASSERT_TRUE(log.append(day.addDays(1), "next day\n"));
    EXPECT_EQ(read("quorlin.log"), "next day\n");
}
