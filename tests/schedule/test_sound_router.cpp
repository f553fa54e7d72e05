#include "recording_edges.h"
#include "schedule/sound_router.h"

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
    }
    return {};
}

// What the router tells, as short texts.
struct Told
{
    QStringList lines;
    explicit Told(SoundRouter& router)
    {
        QObject::connect(&router, &SoundRouter::sounded,
                         [this](RequestId id) { lines.append(QStringLiteral("sounded %1").arg(id)); });
        QObject::connect(&router, &SoundRouter::ended, [this](RequestId id, const PlayEnd& end) {
            const char* how = end.how == PlayEnd::How::Finished  ? "finished"
                              : end.how == PlayEnd::How::Stopped ? "stopped"
                                                                 : "failed";
            lines.append(QStringLiteral("ended %1 %2 %3").arg(id).arg(how, end.by).trimmed());
        });
        QObject::connect(&router, &SoundRouter::itemFailed,
                         [this](RequestId id, const QString& item, const QString&) {
                             lines.append(QStringLiteral("item failed %1 ").arg(id) + item);
                         });
    }
};

} // namespace

// Every pair of (what plays, what is asked): today a new sound replaces what plays, told as
// stopped by it, and the pre-bell signal yields to anything that plays.
TEST(SoundRouter, PreemptionTable)
{
    const SoundSource sources[] = {SoundSource::Bell, SoundSource::PlayNow, SoundSource::Web,
                                   SoundSource::SongDesk};
    for (const SoundSource playing : sources) {
        for (const SoundSource incoming :
             {SoundSource::Bell, SoundSource::Signal, SoundSource::PlayNow, SoundSource::Web,
              SoundSource::SongDesk}) {
            const QString pair = sourceName(playing) + " → " + sourceName(incoming);
            RecordingEdges player;
            Told told(player.sound);
            const RequestId first = player.sound.play({playing, {"a.mp3"}, 1, {}});
            player.playing = true;
            player.log.clear();
            const RequestId second = player.sound.play({incoming, {"b.mp3"}, 1, {}});
            if (incoming == SoundSource::Signal) {
                EXPECT_EQ(second, 0u) << pair.toStdString();
                EXPECT_EQ(player.sound.current(), first) << pair.toStdString();
                EXPECT_TRUE(player.log.isEmpty()) << pair.toStdString(); // no beep, no stop
                EXPECT_TRUE(told.lines.isEmpty()) << pair.toStdString();
            } else {
                EXPECT_NE(second, 0u) << pair.toStdString();
                EXPECT_EQ(player.sound.current(), second) << pair.toStdString();
                EXPECT_EQ(player.log, QStringList({"stop", "play b.mp3"})) << pair.toStdString();
                EXPECT_EQ(told.lines, QStringList{QStringLiteral("ended %1 stopped ").arg(first) +
                                                  replacedBy(incoming)})
                    << pair.toStdString();
            }
        }
    }
    // With nothing playing the signal sounds in its own voice.
    RecordingEdges idle;
    EXPECT_NE(idle.sound.play({SoundSource::Signal, {}, 1, {}}), 0u);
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

    const RequestId bell = router.play({SoundSource::Bell, {"上课.mp3"}, 1, {}});
    player.progress(PlaybackProgress::FirstSound);
    player.progress(PlaybackProgress::FirstSound);
    player.failPlaying("坏.mp3", "broken");
    player.progress(PlaybackProgress::PlayedThrough);
    EXPECT_EQ(router.current(), 0u);

    const RequestId broken = router.play({SoundSource::PlayNow, {"坏.mp3"}, 1, {}});
    player.progress(PlaybackProgress::PlayedThrough); // never sounded

    const RequestId desk = router.play({SoundSource::SongDesk, {"歌.mp3"}, 1, {}});
    router.stop(bell, "停止按钮"); // long over: the desk plays on
    EXPECT_EQ(router.current(), desk);
    EXPECT_EQ(router.play({SoundSource::SongDesk, {}, 1, {}}), 0u); // nothing chosen: it stops
    router.stopAll("程序退出");                                      // nothing left to tell

    EXPECT_EQ(told.lines, QStringList({QStringLiteral("sounded %1").arg(bell),
                                       QStringLiteral("item failed %1 坏.mp3").arg(bell),
                                       QStringLiteral("ended %1 finished").arg(bell),
                                       QStringLiteral("ended %1 failed").arg(broken),
                                       QStringLiteral("ended %1 stopped 手动停止或点播").arg(desk)}));
}
