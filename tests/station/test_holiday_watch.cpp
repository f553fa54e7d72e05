/*
 * Follows a holiday file from a local web server through HolidayWatch into the engine's calendar.
 * One check() first reports the shortage; then the event loop runs until the page has arrived, and
 * the messages, the notice and the calendar are compared.
 */
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "core/settings_model.h"
#include "schedule/engine.h"
#include "schedule/recording_edges.h"
#include "services/time_servers.h"
#include "station/holiday_watch.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;

// In December the next year's official days are due. A fetched file that brings them reaches the
// engine's calendar and ends the notice at once, in both programs alike.
TEST(HolidayWatch, AFetchedFileReachesTheCalendarAndEndsTheShortageNotice)
{
    QTemporaryDir home;
    test::PageServer site;
    site.page = QStringLiteral("[放假]\r\n2027-02-10=2027-02-16;春节\r\n[上课]\r\n2027-02-07=1;春节\r\n");
    // Written before the settings model and the watch are built on this folder. url() ends without
    // a slash, so one is added.
    ASSERT_TRUE(SettingsFile(home.path())
                    .write({{keys::StatutoryHoliday, QStringLiteral("1")},
                            {keys::HolidaySite, site.url() + u'/'}})
                    .ok());
    test::FakeClock clock;
    clock.time = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    test::RecordingEdges edges;
    const bool weather = true;
    Engine engine(home.path(), {clock, edges.sound, edges, edges}, weather);
    const SettingsModel settings(home.path());
    HolidayWatch watch(home.path(), engine, settings, clock);
    // Both spies exist before check(), because the first notice comes during that call and is
    // asserted without waiting.
    QSignalSpy told(&watch, &HolidayWatch::told);
    QSignalSpy notices(&watch, &HolidayWatch::noticeChecked);

    watch.check();
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices.first().first().toString().startsWith("法定节假日数据只到 2026 年"));
    // wait() sees only signals emitted while it runs; the count covers lines that came earlier.
    ASSERT_TRUE(told.wait(5000) || told.size() > 1);
    QStringList said;
    for (const QList<QVariant>& line : told) {
        said.append(line.first().toString());
    }
    EXPECT_TRUE(said.contains("法定节假日已更新")) << said.join('|').toStdString();
    EXPECT_EQ(watch.notice(), QString());
    EXPECT_EQ(notices.last().first().toString(), QString());
    // 7 February 2027 is a Sunday, listed on the page under 上课.
    const std::optional<DayRule> makeUp = engine.calendar().dayRule(QDate(2027, 2, 7));
    ASSERT_TRUE(makeUp.has_value());
    EXPECT_EQ(makeUp->kind, DayKind::MakeUp);
    EXPECT_EQ(makeUp->source, CalendarSource::Statutory); // official now, not computed
}

int main(int argc, char** argv)
{
    // Sockets and signal waits need an application object that lives through all the tests.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
