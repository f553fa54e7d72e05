#include "recording_edges.h"
#include "schedule/sound_router.h"
#include "zone_speaker.h"

#include <QCoreApplication>

#include <map>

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
    case SoundSource::Notice: return QStringLiteral("notice");
    case SoundSource::Live: return QStringLiteral("live");
    case SoundSource::Emergency: return QStringLiteral("emergency");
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

// Every pair of (what plays, what is asked) against the priority table: emergency > live >
// bell > spoken notice > anything played by hand; a request replaces one of its rank or lower,
// told as stopped by it, and the pre-bell signal yields to anything that plays.
TEST(SoundRouter, PreemptionTable)
{
    const SoundSource all[] = {SoundSource::Bell,      SoundSource::Signal,  SoundSource::PlayNow,
                               SoundSource::Web,       SoundSource::SongDesk, SoundSource::Preview,
                               SoundSource::Notice,    SoundSource::Live,    SoundSource::Emergency};
    // Rows: what plays (the signal never is); columns: what is asked, in the order of `all`.
    // R = it replaces what plays, - = it is refused.
    const std::map<SoundSource, const char*> table = {
        {SoundSource::Bell, "R----- -RR"},      {SoundSource::PlayNow, "R-RRRR RRR"},
        {SoundSource::Web, "R-RRRR RRR"},       {SoundSource::SongDesk, "R-RRRR RRR"},
        {SoundSource::Preview, "R-RRRR RRR"},   {SoundSource::Notice, "R----- RRR"},
        {SoundSource::Live, "------ -RR"},      {SoundSource::Emergency, "------ --R"},
    };
    for (const auto& [playing, row] : table) {
        const QString cells = QString::fromLatin1(row).remove(u' ');
        for (std::size_t column = 0; column < std::size(all); ++column) {
            const SoundSource incoming = all[column];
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
            const bool refused = cells[column] == u'-';
            EXPECT_EQ(player.sound.refusal(incoming, {}).isEmpty(), !refused)
                << pair.toStdString();
            const RequestId second = ask(incoming, "b.mp3");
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
    // What a refused request is told: the highest sound that holds its zones.
    RecordingEdges held;
    held.sound.play({SoundSource::Emergency, {"警报.mp3"}, 0, {}, {}});
    EXPECT_EQ(held.sound.refusal(SoundSource::Bell, {}), "紧急广播中");
    // A stop button stops no emergency; the program's end does.
    held.sound.stopAll("停止按钮", SoundSource::Bell);
    EXPECT_NE(held.sound.current(), 0u);
    held.sound.stopAll("程序退出", SoundSource::Emergency);
    EXPECT_EQ(held.sound.current(), 0u);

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
    router.stopAll("程序退出", SoundSource::Emergency);              // nothing left to tell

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

    const RequestId listening1 = router.play({SoundSource::PlayNow, {"听力一.mp3"}, 1, {}, {"高一"}});
    const RequestId listening2 = router.play({SoundSource::PlayNow, {"听力二.mp3"}, 1, {}, {"高二"}});
    EXPECT_EQ(log, QStringList({"高一 play 听力一.mp3", "高二 play 听力二.mp3"}));
    EXPECT_EQ(router.mediaName(listening2), "听力二.mp3");
    first.sound();
    second.sound();

    // Music on the playground and a bell in every zone: the bell replaces all three, zone by
    // zone.
    const RequestId yardMusic = router.play({SoundSource::SongDesk, {"操场.mp3"}, 1, {}, {"操场"}});
    EXPECT_TRUE(router.plays(listening1) && router.plays(listening2) && router.plays(yardMusic));
    log.clear();
    const RequestId bell = router.play({SoundSource::Bell, {"铃.mp3"}, 1, {}, {}});
    EXPECT_EQ(log, QStringList({"高一 play 铃.mp3", "高二 play 铃.mp3", "操场 play 铃.mp3"}));

    // An announcement to two zones takes them from the bell, which rings on in the third; the
    // bell ends when its last zone has played it through.
    const RequestId both = router.play({SoundSource::Live, {"话筒"}, 1, {}, {"高一", "高二"}});
    EXPECT_TRUE(router.plays(bell));
    // Music for every zone now finds each held by a higher sound: refused, and told why.
    log.clear();
    EXPECT_EQ(router.play({SoundSource::SongDesk, {"歌.mp3"}, 1, {}, {}}), 0u);
    EXPECT_EQ(router.refusal(SoundSource::SongDesk, {}), "实时广播中");
    EXPECT_TRUE(log.isEmpty());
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
                           QStringLiteral("ended %1 stopped 下一个任务").arg(listening1),
                           QStringLiteral("ended %1 stopped 下一个任务").arg(listening2),
                           QStringLiteral("ended %1 stopped 下一个任务").arg(yardMusic),
                           QStringLiteral("sounded %1 高一").arg(both), // never in 高二
                           QStringLiteral("ended %1 finished").arg(both),
                           QStringLiteral("sounded %1 操场").arg(bell),
                           QStringLiteral("ended %1 finished").arg(bell),
                           QStringLiteral("item failed %1  礼堂").arg(nowhere),
                           QStringLiteral("ended %1 failed").arg(nowhere)}));

    // A bell for every zone while one is held rings in the others, and fails in the held one.
    told.lines.clear();
    const RequestId talk = router.play({SoundSource::Live, {"话筒"}, 1, {}, {"高二"}});
    const RequestId next = router.play({SoundSource::Bell, {"铃.mp3"}, 1, {}, {}});
    QCoreApplication::processEvents();
    EXPECT_TRUE(router.plays(talk) && router.plays(next));
    EXPECT_EQ(told.lines, QStringList{QStringLiteral("item failed %1  高二").arg(next)});
    router.stopAll("程序退出", SoundSource::Emergency);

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
