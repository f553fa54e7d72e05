#include "platform/zone_players.h"

#include <gtest/gtest.h>

using namespace quorlin;

// The player bar's volume reaches every zone's player, those made later start at it, and a
// zone's player gone with its zone is simply no longer reached.
TEST(ZonePlayers, TheVolumeReachesEveryZone)
{
    MpvPlayer main({}, "ao=null");
    ZonePlayers players(main, "ao=null");
    auto building = players.make("高一", QStringLiteral("pulse/hall"));
    auto yard = players.make("操场", QStringLiteral("pulse/yard"));
    players.setVolume(40);
    EXPECT_EQ(main.volume(), 40);
    EXPECT_EQ(static_cast<MpvPlayer&>(*building).volume(), 40);
    EXPECT_EQ(static_cast<MpvPlayer&>(*yard).volume(), 40);

    yard.reset(); // its zone was removed
    players.setVolume(70);
    EXPECT_EQ(static_cast<MpvPlayer&>(*building).volume(), 70);
    EXPECT_EQ(static_cast<MpvPlayer&>(*players.make("宿舍", QStringLiteral("pulse/dorm"))).volume(), 70);
    EXPECT_EQ(players.volume(), 70);
}
