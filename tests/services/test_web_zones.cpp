#include "core/configuration.h"
#include "one_timetable.h"
#include "schedule/engine.h"
#include "schedule/quiet_edges.h"
#include "schedule/recording_edges.h"
#include "services/web/web_snapshot.h"
#include "services/web/web_status.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;
using namespace quorlin::test;

// A school with two zones; what the page's status shows of them, published as the engine's
// thread publishes it.
class WebZones : public ::testing::Test
{
protected:
    QTemporaryDir home;
    FakeClock clock;
    QuietEdges quiet;
    bool weather = true;
    Engine engine{home.path(), {clock, quiet.sound, quiet, quiet}, weather};
    OneTimetable host;
    WebSnapshot snapshot;
    WebStatus status{engine, host, clock, snapshot};

    void SetUp() override
    {
        clock.time = QDateTime(QDate(2026, 12, 14), QTime(7, 0));
        host.schoolZones = {{"高一", "alsa/plughw:CARD=PCH,DEV=0"}, {"操场", ""}};
        status.publishStatus();
    }
};

TEST_F(WebZones, TheStatusShowsEachZoneWithItsOutputAsConfigured)
{
    const QJsonArray zones = snapshot.status(clock.time).value("zones").toArray();
    EXPECT_EQ(zones,
              QJsonArray({QJsonObject{{"name", "高一"}, {"output", "alsa/plughw:CARD=PCH,DEV=0"}},
                          QJsonObject{{"name", "操场"}, {"output", ""}}}));

    host.schoolZones.clear(); // the window took the zones away
    status.publishStatus();
    EXPECT_EQ(snapshot.status(clock.time).value("zones").toArray(), QJsonArray());
}
