#include "recording_edges.h"
#include "schedule/sound_router.h"
#include "zone_speaker.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace quorlin;
using namespace quorlin::test;

namespace {

QString sourceName(SoundSource source)
{
    switch (source) {
    case SoundSource::Bell: return QStringLiteral("bell");
    case SoundSource::Signal: return QStringLiteral("signal");
    case SoundSource::PlayNow: return QStringLiteral("play-now");
    case SoundSource::Web: return QStringLiteral("web");
    case SoundSource::SongDesk: return QStringLiteral("song desk");
    case SoundSource::Preview: return QStringLiteral("audition");
    }
    return {};
}

// What the router tells, as short texts.
struct Told
{
    QStringList lines;
    explicit Told(SoundRouter& router)
    {
        QObject::connect(&router, &SoundRouter::sounded, [this](RequestId id, const QString& zone) {
            lines.append(QStringLiteral("sounded %1 %2").arg(id).arg(zone).trimmed());
        });
        QObject::connect(&router, &SoundRouter::ended, [this](RequestId id, const PlayEnd& end) {
            const char* how = end.how == PlayEnd::How::Finished  ? "finished"
                              : end.how == PlayEnd::How::Stopped ? "stopped"
                                                                 : "failed";
            lines.append(QStringLiteral("ended %1 %2 %3").arg(id).arg(how, end.by).trimmed());
        });
        QObject::connect(&router, &SoundRouter::itemFailed,
                         [this](RequestId id, const QString& item, const QString&,
                                const QString& zone) {
                             lines.append(
                                 QStringLiteral("item failed %1 %2 %3").arg(id).arg(item, zone)
                                     .trimmed());
                         });
    }
};

} // namespace

// Every pair of (what plays, what is asked): today a new sound replaces what plays, told as
// stopped by it; the pre-bell signal yields to anything that plays, and an audition (played on
// a player of its own) to a bell.
TEST(SoundRouter, PreemptionTable)
{
    const SoundSource all[] = {SoundSource::Bell, SoundSource::Signal, SoundSource::PlayNow,
                               SoundSource::Web, SoundSource::SongDesk, SoundSource::Preview};
    for (const SoundSource playing : all) {
        if (playing == SoundSource::Signal) {
            continue; // it has its own voice and is never what plays
        }
        for (const SoundSource incoming : all) {
            const QString pair = sourceName(playing) + " → " + sourceName(incoming);
            RecordingEdges player;
            Told told(player.sound);
            const auto ask = [&](SoundSource source, const char* item) {
                return source == SoundSource::Preview
                           ? player.sound.playBeside(source, [&player, item] {
                                 player.say(QStringLiteral("audition stopped ") + item);
                             })
                           : player.sound.play({source, {item}, 1, {}, {}});
            };
            const RequestId first = ask(playing, "a.mp3");
            player.playing = playing != SoundSource::Preview;
            player.log.clear();
            const RequestId second = ask(incoming, "b.mp3");
            const bool refused =
                incoming == SoundSource::Signal ||
                (incoming == SoundSource::Preview && playing == SoundSource::Bell);
            if (refused) {
                EXPECT_EQ(second, 0u) << pair.toStdString();
                EXPECT_EQ(player.sound.current(), first) << pair.toStdString();
                EXPECT_TRUE(player.log.isEmpty()) << pair.toStdString(); // no beep, no stop
                EXPECT_TRUE(told.lines.isEmpty()) << pair.toStdString();
                continue;
            }
            EXPECT_NE(second, 0u) << pair.toStdString();
            EXPECT_EQ(player.sound.current(), second) << pair.toStdString();
            // A player given the new sound replaces the old one itself, at once.
            QStringList stops;
            if (playing == SoundSource::Preview) {
                stops.append("audition stopped a.mp3");
            }
            stops.append(incoming == SoundSource::Preview ? "stop" : "play b.mp3");
            EXPECT_EQ(player.log, stops) << pair.toStdString();
            EXPECT_EQ(told.lines, QStringList{QStringLiteral("ended %1 stopped ").arg(first) +
                                              replacedBy(incoming)})
                << pair.toStdString();
        }
    }
    // With nothing playing the signal sounds in its own voice; an audition that ended by itself
    // leaves room for it.
    RecordingEdges idle;
    const RequestId audition = idle.sound.playBeside(SoundSource::Preview, [] {});
    idle.sound.besideEnded(audition);
    idle.log.clear();
    EXPECT_NE(idle.sound.play({SoundSource::Signal, {}, 1, {}, {}}), 0u);
    EXPECT_EQ(idle.log, QStringList{"beep"});
    EXPECT_EQ(idle.sound.current(), 0u);
}

// What the player tells reaches the request it holds, once; a request that ended hears nothing
// more, and a stop that names it afterwards stops nothing else.
TEST(SoundRouter, EachRequestHearsItsOwnStoryOnce)
{
    RecordingEdges player;
    Told told(player.sound);
    SoundRouter& router = player.sound;

    const RequestId bell = router.play({SoundSource::Bell, {"上课.mp3"}, 1, {}, {}});
    player.progress(PlaybackProgress::FirstSound);
    player.progress(PlaybackProgress::FirstSound);
    player.failPlaying("坏.mp3", "broken");
    player.progress(PlaybackProgress::PlayedThrough);
    EXPECT_EQ(router.current(), 0u);

    const RequestId broken = router.play({SoundSource::PlayNow, {"坏.mp3"}, 1, {}, {}});
    player.progress(PlaybackProgress::PlayedThrough); // never sounded

    const RequestId desk = router.play({SoundSource::SongDesk, {"歌.mp3"}, 1, {}, {}});
    router.stop(bell, "停止按钮"); // long over: the desk plays on
    EXPECT_EQ(router.current(), desk);
    EXPECT_EQ(router.play({SoundSource::SongDesk, {}, 1, {}, {}}), 0u); // nothing chosen: it stops
    router.stopAll("程序退出");                                      // nothing left to tell

    EXPECT_EQ(told.lines, QStringList({QStringLiteral("sounded %1").arg(bell),
                                       QStringLiteral("item failed %1 坏.mp3").arg(bell),
                                       QStringLiteral("ended %1 finished").arg(bell),
                                       QStringLiteral("ended %1 failed").arg(broken),
                                       QStringLiteral("ended %1 stopped 手动停止或点播").arg(desk)}));
}

// A router whose zones' players say what they were told in one log; what the router tells
// later (queued) arrives through the event loop.
class ZoneRouter : public ::testing::Test
{
protected:
    int argc = 0;
    QCoreApplication app{argc, nullptr};
    RecordingEdges unused;
    SoundRouter& router = unused.sound;
    Told told{router};
    QStringList log;
};

// Requests for different zones play at once, each on its zone's player; a new sound replaces
// what plays only in its own zones, and a request ends when its last zone is done.
TEST_F(ZoneRouter, ZonesPlayAtOnceAndArePreemptedEachOnItsOwn)
{
    ZoneSpeaker first("高一", log), second("高二", log), yard("操场", log);
    router.setZones({{"高一", &first}, {"高二", &second}, {"操场", &yard}});
    log.clear();

    const RequestId listening1 = router.play({SoundSource::Bell, {"听力一.mp3"}, 1, {}, {"高一"}});
    const RequestId listening2 = router.play({SoundSource::Bell, {"听力二.mp3"}, 1, {}, {"高二"}});
    EXPECT_EQ(log, QStringList({"高一 play 听力一.mp3", "高二 play 听力二.mp3"}));
    EXPECT_EQ(router.mediaName(listening2), "听力二.mp3");
    first.sound();
    second.sound();

    // The playground's bell and the desk's music in every zone: the desk replaces both
    // listening tests, zone by zone.
    const RequestId yardBell = router.play({SoundSource::Bell, {"操场.mp3"}, 1, {}, {"操场"}});
    EXPECT_TRUE(router.plays(listening1) && router.plays(listening2) && router.plays(yardBell));
    log.clear();
    const RequestId desk = router.play({SoundSource::SongDesk, {"歌.mp3"}, 1, {}, {}});
    EXPECT_EQ(log, QStringList({"高一 play 歌.mp3", "高二 play 歌.mp3", "操场 play 歌.mp3"}));

    // A bell for two zones takes them from the desk, which plays on in the third; the desk ends
    // when its last zone has played it through.
    const RequestId both = router.play({SoundSource::Bell, {"下课.mp3"}, 1, {}, {"高一", "高二"}});
    EXPECT_TRUE(router.plays(desk));
    first.sound();
    first.playThrough();
    EXPECT_TRUE(router.plays(both));
    second.playThrough(); // never sounded there, but it did in 高一
    yard.sound();
    yard.playThrough();

    // A zone the school does not have fails at once and says why.
    const RequestId nowhere = router.play({SoundSource::Bell, {"x.mp3"}, 1, {}, {"礼堂"}});
    QCoreApplication::processEvents(); // told once the caller has the request
    EXPECT_EQ(told.lines,
              QStringList({QStringLiteral("sounded %1 高一").arg(listening1),
                           QStringLiteral("sounded %1 高二").arg(listening2),
                           QStringLiteral("ended %1 stopped 手动停止或点播").arg(listening1),
                           QStringLiteral("ended %1 stopped 手动停止或点播").arg(listening2),
                           QStringLiteral("ended %1 stopped 手动停止或点播").arg(yardBell),
                           QStringLiteral("sounded %1 高一").arg(both), // never in 高二
                           QStringLiteral("ended %1 finished").arg(both),
                           QStringLiteral("sounded %1 操场").arg(desk),
                           QStringLiteral("ended %1 finished").arg(desk),
                           QStringLiteral("item failed %1  礼堂").arg(nowhere),
                           QStringLiteral("ended %1 failed").arg(nowhere)}));

    // Bells are got ready only on the players of their zones.
    log.clear();
    router.dropPrepared();
    router.prepare({"上课.mp3"}, 1, {"操场"}, 2000);
    router.prepare({"听力.mp3"}, 1, {"高二"}, 2000);
    EXPECT_EQ(log, QStringList({"高一 drop", "高二 drop", "操场 drop", "操场 prepare 上课.mp3",
                                "高二 prepare 听力.mp3"}));
}

// A zone that cannot sound now (its speakers are offline) fails there with the reason and gets
// nothing made ready; the request's other zones play, and once the zone is back it plays again.
TEST_F(ZoneRouter, AZoneThatCannotSoundFailsThereAndTheOthersPlay)
{
    ZoneSpeaker hall("甲楼", log), yard("操场", log);
    router.setZones({{"甲楼", &hall}, {"操场", &yard}});
    router.setZoneFault("甲楼", "分区“甲楼”的终端都不在线");
    QStringList reasons;
    QObject::connect(&router, &SoundRouter::itemFailed,
                     [&reasons](RequestId, const QString&, const QString& why, const QString&) {
                         reasons.append(why);
                     });
    log.clear();

    router.prepare({"上课.mp3"}, 1, {}, 2000);
    const RequestId bell = router.play({SoundSource::Bell, {"上课.mp3"}, 1, {}, {}});
    const RequestId hallOnly = router.play({SoundSource::Bell, {"x.mp3"}, 1, {}, {"甲楼"}});
    EXPECT_EQ(log, QStringList({"操场 prepare 上课.mp3", "操场 play 上课.mp3"}));
    EXPECT_TRUE(told.lines.isEmpty()) << "told once the caller has the request";
    QCoreApplication::processEvents();
    yard.sound();
    router.setZoneFault("甲楼", "");
    log.clear();
    router.play({SoundSource::Bell, {"下课.mp3"}, 1, {}, {"甲楼"}});
    EXPECT_EQ(log, QStringList({"甲楼 play 下课.mp3"}));
    EXPECT_EQ(told.lines, QStringList({QStringLiteral("item failed %1  甲楼").arg(bell),
                                       QStringLiteral("item failed %1  甲楼").arg(hallOnly),
                                       QStringLiteral("ended %1 failed").arg(hallOnly),
                                       QStringLiteral("sounded %1 操场").arg(bell)}));
    EXPECT_EQ(reasons, QStringList(2, "分区“甲楼”的终端都不在线"));
}
