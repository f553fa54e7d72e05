#include "core/atomic_file.h"
#include "core/calendar_files.h"
#include "core/gbk_text.h"
#include "services/calendar/holiday_updater.h"
#include "time_servers.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;

TEST(HolidayUpdater, SavesAGoodFileRefusesABadOneAndKeepsTheLastGoodFile)
{
    QTemporaryDir home;
    const QString saved = home.filePath(kStatutoryCalendarName);
    quorlin::test::PageServer server;
    HolidayUpdater updater(home.path(), nullptr, 3000);
    QSignalSpy updated(&updater, &HolidayUpdater::updated);
    QSignalSpy failed(&updater, &HolidayUpdater::failed);
    const QString site = server.url() + '/';
    const QDate day(2025, 9, 1);

    const QString good = QStringLiteral(
        "[放假]\r\n2026-10-01=2026-10-07;国庆节\r\n[上课]\r\n2026-09-20=1;国庆节\r\n");
    server.page = good;
    updater.updateIfDue(site, day);
    ASSERT_TRUE(updated.wait(5000));
    EXPECT_TRUE(server.lastRequest.startsWith("GET /%E6%B3%95%E5%AE%9A")); // the file's name
    EXPECT_EQ(readWholeFile(saved), encodeStored(good));
    updater.updateIfDue(site, day); // once a day
    EXPECT_FALSE(updated.wait(300));

    // An error page, then a dead site: the good file stays and the failure is told once.
    server.page = QStringLiteral("<html><body>404 Not Found</body></html>");
    updater.updateIfDue(site, day.addDays(1));
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_TRUE(failed.at(0).at(0).toString().contains("读不通"))
        << failed.at(0).at(0).toString().toStdString();
    server.close();
    updater.updateIfDue(site, day.addDays(2));
    EXPECT_FALSE(failed.wait(1000));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(readWholeFile(saved), encodeStored(good));
    EXPECT_EQ(updated.size(), 1);

    // A site that serves the file in UTF-8 is read as such.
    quorlin::test::PageServer utf8Site;
    utf8Site.utf8 = true;
    utf8Site.page = good;
    updater.updateIfDue(utf8Site.url() + '/', day.addDays(4));
    ASSERT_TRUE(updated.wait(5000));
    EXPECT_EQ(readStatutoryCalendar(home.path()).calendar.entries.front().name, "国庆节");

    // Not a web address: nothing is fetched.
    updater.updateIfDue(QStringLiteral("ftp://127.0.0.1/"), day.addDays(3));
    EXPECT_FALSE(failed.wait(300));
}
