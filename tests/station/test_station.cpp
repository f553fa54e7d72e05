/*
 * Runs a whole Station over a temporary school folder and checks that an edit has the same outcome
 * in both program modes. Each entry of kEdits holds a starting state, an action and the expected
 * scheduling, timetable, weather address and history. The test brings a fresh station into that
 * state, notes what the history and the two web servers already hold, makes the edit and compares
 * only what was added. The clock is fake, but files and web requests are real, so the waits must
 * run the event loop.
 */
#include "core/gbk_text.h"
#include "core/settings_file.h"
#include "schedule/recording_edges.h"
#include "services/history/history_store.h"
#include "services/time_servers.h"
#include "station/station.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace quorlin;
using namespace quorlin::test;

namespace {

// Builds a timetable of bells numbered from 1 that ring daily at 08:10, 08:20 and so on. The
// minute is n * 10, so counts above five would give no valid time; a count of 0 gives empty text.
QString bells(int count)
{
    QString text;
    for (int n = 1; n <= count; ++n) {
        RecordFields bell;
        bell.name = QStringLiteral("第%1节").arg(n);
        bell.times = QStringLiteral("08:%1:00;").arg(n * 10);
        bell.weekdays = QStringLiteral("1;1;1;1;1;1;1;");
        text += recordText(n, bell);
    }
    return text;
}

// Replaces the whole file, in the encoding the program stores. A failed ASSERT leaves only this
// helper, so the caller goes on.
void write(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeStored(text));
}

// A school's program folder: a spring timetable of two bells, a summer one of one, and the
// weather fetched from a site on this machine for a county of Beijing.
struct School
{
    QTemporaryDir home;
    PageServer site;
    PageServer otherSite;

    School()
    {
        // Both sites serve the same page, so only their request logs tell which one was asked.
        for (PageServer* server : {&site, &otherSite}) {
            server->page = QStringLiteral("<span>今天</span><b>晴</b>");
        }
        write(home.filePath("春季作息表.INI"), bells(2));
        write(home.filePath("夏季作息表.INI"), bells(1));
        writeSettings(site, 0);
    }
    // Rewrites the whole settings file with only the county and the site varying, so an edit
    // through it changes just the weather. County 0 leads to the page beijingshi/110100 and county
    // 1 to dongchengqu/110101.
    void writeSettings(const PageServer& weatherSite, int county)
    {
        write(SettingsFile::SettingsPath(home.path()),
              QStringLiteral("[SYSTEM]\r\n作息表=0\r\n开启更新=1\r\n省=0\r\n市=0\r\n县=%1\r\n"
                             "WeatherSite=%2/\r\n")
                  .arg(county)
                  .arg(weatherSite.url()));
    }
    QString spring() const { return home.filePath("春季作息表.INI"); }
};

// Stopped keeps the bells and switches scheduling off; Emptied takes the bells away, and the
// reload then stops scheduling by itself.
enum class Before { Running, Stopped, Emptied };

// An edit of the configuration and what it must leave, whichever program runs the station.
struct Edit
{
    const char* what;
    Before before;
    // Called once the station has started and reached the state in before.
    std::function<void(School&, Station&)> make;
    QString told; // the line that says the edit was applied
    bool running;
    QString table;
    QString county;  // the start of the weather's page address
    int weatherSite; // the site asked for the weather after the edit: 1, 2, or 0 for none
    // The kinds of all rows added since the edit, in order; an extra or missing row fails the
    // test.
    std::vector<HistoryKind> rows;
};

// These two strings stand above kEdits because it copies them when it is initialised, and such
// initialisation runs from top to bottom within a file.
const QString kTimetableReloaded = QStringLiteral("作息表已重新载入");
const QString kSettingsReloaded = QStringLiteral("设置已重新载入");

const Edit kEdits[] = {
    {"a bell added from outside while scheduling is stopped", Before::Stopped,
     [](School& s, Station&) { write(s.spring(), bells(3)); }, kTimetableReloaded, false,
     "春季作息表", "beijingshi/110100", 0, {HistoryKind::TimetableLoaded}},
    {"a bell added from outside while scheduling runs", Before::Running,
     [](School& s, Station&) { write(s.spring(), bells(3)); }, kTimetableReloaded, true,
     "春季作息表", "beijingshi/110100", 0, {HistoryKind::TimetableLoaded}},
    {"the summer timetable chosen on the office page while stopped", Before::Stopped,
     [](School&, Station& station) {
         WebHost& page = station;
         EXPECT_EQ(page.activateTimetable(1), QString());
         EXPECT_EQ(page.activeTimetable(), 1);
     },
     kTimetableReloaded, true, "夏季作息表", "beijingshi/110100", 0,
     {HistoryKind::SettingsChanged, HistoryKind::TimetableLoaded, HistoryKind::SchedulingStarted}},
    {"a timetable that has no file yet chosen on the office page", Before::Running,
     [](School&, Station& station) {
         // School writes no file for index 2, the autumn timetable. Scheduling is expected to stay
         // on, with no SchedulingStopped row, unlike for the emptied file further down.
         WebHost& page = station;
         EXPECT_EQ(page.activateTimetable(2), QString());
     },
     QStringLiteral("作息表“秋季作息表”还没有文件，不会打铃"), true, "秋季作息表",
     "beijingshi/110100", 0, {HistoryKind::SettingsChanged, HistoryKind::TimetableLoaded}},
    {"another weather site written into the settings file", Before::Running,
     [](School& s, Station&) { s.writeSettings(s.otherSite, 0); }, kSettingsReloaded, true,
     "春季作息表", "beijingshi/110100", 2, {HistoryKind::SettingsChanged}},
    {"another county written into the settings file", Before::Stopped,
     [](School& s, Station&) { s.writeSettings(s.site, 1); }, kSettingsReloaded, false,
     "春季作息表", "dongchengqu/110101", 1, {HistoryKind::SettingsChanged}},
    {"the timetable emptied, then SIGHUP", Before::Running,
     [](School& s, Station& station) {
         // The file must be empty before reload() reads it.
         write(s.spring(), QString());
         station.reload();
     },
     kTimetableReloaded, false, "春季作息表", "beijingshi/110100", 0,
     {HistoryKind::TimetableLoaded, HistoryKind::SchedulingStopped}},
    {"bells written from outside into an empty timetable", Before::Emptied,
     [](School& s, Station&) { write(s.spring(), bells(2)); }, kTimetableReloaded, true,
     "春季作息表", "beijingshi/110100", 0,
     {HistoryKind::TimetableLoaded, HistoryKind::SchedulingStarted}},
};

// Carries only the mode; each edit builds its own School, so nothing passes from one to the next.
class StationEdits : public ::testing::TestWithParam<Station::Mode>
{
};

} // namespace

// Both programs build the same station, so an edit leaves the same bells, scheduling, weather
// and history whichever program runs. An edit from outside never switches scheduling, unless the
// timetable was or becomes empty; a timetable the program itself chose does.
TEST_P(StationEdits, EachEditLeavesTheSameEngineWeatherAndHistory)
{
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.what);
        // Declared before the station, so that the folder and the servers outlive it.
        School school;
        FakeClock clock;
        // Off the weather period's whole hours, so that only a restart asks for the weather.
        clock.time = QDateTime(QDate(2026, 12, 14), QTime(7, 0, 30));
        RecordingEdges machine;
        Station station(school.home.path(), clock, machine, machine, machine, GetParam());
        QSignalSpy applied(&station, &Station::configurationApplied);
        station.start();
        // Accepts a configuration applied within start() as well as one applied later, since
        // wait() would miss a signal already sent.
        ASSERT_TRUE(applied.size() == 1 || applied.wait(5000));
        // The first weather request must be in the log before its length is noted below, or it
        // would pass for one caused by the edit. The space after .htm makes the match end with the
        // path.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return school.site.lastRequest.contains("GET /beijingshi/110100.htm "); }, 5000));
        ASSERT_TRUE(station.engine().state().running);
        if (edit.before == Before::Stopped) {
            station.engine().setRunning(false);
        } else if (edit.before == Before::Emptied) {
            write(school.spring(), QString());
            station.reload();
            ASSERT_FALSE(station.engine().state().running);
        }
        HistoryStore& history = *station.history();
        // Brings pending rows into the file, so that rowsBefore counts everything from the
        // start-up and the preparation.
        history.flush();
        const std::size_t rowsBefore = history.readDay(clock.time.date()).size();
        const QByteArray asked[] = {school.site.lastRequest, school.otherSite.lastRequest};

        QStringList told;
        // Connected only now, so lines told during start-up cannot satisfy the wait below.
        QObject::connect(&station, &Station::notice, &station,
                         [&told](const QString& line) { told.append(line); });
        edit.make(school, station);
        EXPECT_TRUE(QTest::qWaitFor([&] { return told.contains(edit.told); }, 5000))
            << told.join('|').toStdString();

        EXPECT_EQ(station.engine().state().running, edit.running);
        EXPECT_EQ(station.engine().tableName(), edit.table);
        EXPECT_TRUE(station.weather().weatherUrl("").startsWith(edit.county))
            << station.weather().weatherUrl("").toStdString();
        const PageServer* sites[] = {&school.site, &school.otherSite};
        for (int i = 0; i < 2; ++i) {
            if (edit.weatherSite == i + 1) {
                // With weatherSite 2, i = 1 must show this request in the bytes after asked[1],
                // while i = 0 must show nothing new.
                const QByteArray wanted = "GET /" + edit.county.toUtf8() + ".htm ";
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return sites[i]->lastRequest.mid(asked[i].size()).contains(wanted); },
                    5000))
                    << "site " << i + 1;
            } else {
                // A request that must not come cannot be waited for, so the site gets a fixed time
                // in which to stay quiet.
                QTest::qWait(100);
                EXPECT_EQ(QString(sites[i]->lastRequest.mid(asked[i].size())), QString())
                    << "site " << i + 1; // not restarted
            }
        }
        history.flush();
        std::vector<HistoryKind> rows;
        const std::vector<HistoryEvent> day = history.readDay(clock.time.date());
        for (std::size_t i = rowsBefore; i < day.size(); ++i) {
            rows.push_back(day[i].kind);
        }
        EXPECT_EQ(rows, edit.rows);
        station.stop();
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, StationEdits,
                         ::testing::Values(Station::Mode::Desktop, Station::Mode::Headless),
                         [](const ::testing::TestParamInfo<Station::Mode>& mode) {
                             // Names the runs by mode instead of 0 and 1; gtest accepts only
                             // letters, digits and underscores here.
                             return mode.param == Station::Mode::Desktop ? "Desktop" : "Headless";
                         });
