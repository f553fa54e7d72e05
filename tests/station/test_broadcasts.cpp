#include "core/gbk_text.h"
#include "core/spoken_notice.h"
#include "core/wav_file.h"
#include "schedule/recording_edges.h"
#include "schedule/zone_speaker.h"
#include "station/station.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace quorlin;
using namespace quorlin::test;

namespace {

const QString kText = QStringLiteral("请各班班主任到会议室开会");

// A school whose Friday notice is spoken at 15:50, and a clock a few seconds before it.
struct NoticeSchool
{
    QTemporaryDir home;
    FakeClock clock;
    RecordingEdges machine;
    SpokenNotice notice;
    std::atomic<int> spoken = 0;
    QString refusal; // what the speech engine answers, "" = it speaks
    Station station{home.path(), clock, machine, machine, machine, Station::Mode::Headless};

    NoticeSchool()
    {
        station.setSpeech(speech());
        notice = std::get<SpokenNotice>(keepSpokenNotice(home.path(), kText));
        RecordFields task;
        task.name = QStringLiteral("班主任会议");
        task.times = QStringLiteral("15:50:00;");
        task.weekdays = QStringLiteral("1;1;1;1;1;1;1;");
        task.paths = QStringLiteral("<path>\\朗读\\%1<pathend>顺序<mode>")
                         .arg(QFileInfo(notice.wav).fileName());
        QFile file(home.filePath("春季作息表.INI"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encodeStored(recordText(1, task)));
        clock.time = QDateTime(QDate(2027, 1, 8), QTime(15, 49, 55));
    }
    SpeechRenderer speech()
    {
        return [this](const QString& text, const QString& wav) {
            ++spoken; // counted on the worker; read once it has finished
            if (!refusal.isEmpty()) {
                return refusal;
            }
            QFile out(wav);
            return text == kText && out.open(QIODevice::WriteOnly) &&
                           out.write(wavFile(QByteArray(3200, '\1'), 16000)) > 0
                       ? QString()
                       : QStringLiteral("写不进");
        };
    }
};

} // namespace

// Spoken ahead once when the table comes in (its bell made ready finds it spoken), and played
// on its second as a notice: below the bells, above what is played by hand.
TEST(SpokenNotices, SpokenOnceAheadAndPlayedOnItsSecond)
{
    NoticeSchool school;
    ASSERT_TRUE(needsSpeaking(school.notice));
    Station& station = school.station;
    station.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !needsSpeaking(school.notice); }, 5000));
    for (; school.clock.time.time() < QTime(15, 50, 0, 500);
         school.clock.time = school.clock.time.addMSecs(500)) {
        station.engine().tick();
    }
    QTest::qWait(100);
    EXPECT_EQ(school.spoken, 1);
    EXPECT_EQ(school.machine.log.filter("play "), QStringList{"play " + school.notice.wav});
    EXPECT_EQ(station.engine().playNow(1, SoundSource::PlayNow), "正在朗读通知");
    station.stop();
}

// A notice whose file went after the table was loaded is spoken again when its bell is made
// ready, in time for its second.
TEST(SpokenNotices, AFileGoneSinceTheLoadIsSpokenWhenItsBellIsMadeReady)
{
    NoticeSchool school;
    Station& station = school.station;
    station.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !needsSpeaking(school.notice); }, 5000));
    QTest::qWait(50); // the first speaking has been told done
    ASSERT_TRUE(QFile::remove(school.notice.wav));
    for (; school.clock.time.time() < QTime(15, 49, 59); school.clock.time = school.clock.time.addMSecs(500)) {
        station.engine().tick();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !needsSpeaking(school.notice); }, 5000));
    EXPECT_EQ(school.spoken, 2);
    station.stop();
}

// A notice that cannot be spoken is told at once, with its text and why.
TEST(SpokenNotices, ANoticeThatCannotBeSpokenIsTold)
{
    NoticeSchool school;
    school.refusal = QStringLiteral("语音合成失败");
    Station& station = school.station;
    QSignalSpy told(&station, &Station::notice);
    station.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& line : told) {
                if (line.at(0).toString() == QStringLiteral("无法朗读“%1”：语音合成失败").arg(kText)) {
                    return true;
                }
            }
            return false;
        },
        5000));
    station.stop();
}

// An emergency with a text sounds the alarm at once, and the alarm and the text by turns once
// it has been spoken; a text spoken too late for an emergency already stopped plays nothing.
TEST(StationEmergency, ItsTextFollowsItsAlarm)
{
    NoticeSchool school;
    Station& station = school.station;
    station.start();
    school.machine.log.clear();
    EXPECT_EQ(station.emergency().start({QString(), kText}, "命令行"), "");
    ASSERT_EQ(school.machine.log.filter("play ").size(), 1);
    EXPECT_TRUE(school.machine.log.filter("play ")[0].endsWith("紧急警报.wav"));
    EXPECT_TRUE(school.machine.untilStopped);
    ASSERT_TRUE(QTest::qWaitFor([&] { return school.machine.log.filter("play ").size() == 2; }, 5000));
    const QString both = school.machine.log.filter("play ")[1];
    EXPECT_TRUE(both.contains("紧急警报.wav,") && both.endsWith(".wav")) << both.toStdString();
    EXPECT_TRUE(both.contains("/朗读/紧急广播-")) << both.toStdString();

    station.emergency().stop("命令行");
    school.machine.log.clear();
    EXPECT_EQ(station.emergency().start({QString(), QStringLiteral("另一段话")}, "网页"), "");
    station.emergency().stop("网页");
    QTest::qWait(200);
    EXPECT_EQ(school.machine.log.filter("play ").size(), 1); // only the alarm, before the stop
    EXPECT_EQ(station.emergency().start({"/nowhere/警报.mp3", {}}, "命令行"),
              "找不到警报声音文件：/nowhere/警报.mp3");
    EXPECT_FALSE(station.engine().emergency());
    station.stop();
}

// The zones changed while the alarm sounds (the 分区 window saved): it sounds on at once in
// every new zone until it is stopped.
TEST(StationEmergency, ItGoesOnWhenTheZonesChange)
{
    QStringList log; // outlives the zones' players
    NoticeSchool school;
    Station& station = school.station;
    station.setUpZones([&log](const Zone& zone) -> std::unique_ptr<MediaPlayer> {
        return std::make_unique<ZoneSpeaker>(zone.name, log);
    });
    station.start();
    station.emergency().start({}, "窗口");
    ASSERT_TRUE(station.changeZones({{"教学楼", {}}, {"操场", {}}}, station.speakerServer()).ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.filter(" play ").size() == 2; }, 2000));
    EXPECT_TRUE(log.filter("教学楼 play ").value(0).endsWith("紧急警报.wav"));
    EXPECT_TRUE(log.filter("操场 play ").value(0).endsWith("紧急警报.wav"));
    EXPECT_TRUE(station.engine().emergency());
    station.emergency().stop("窗口");
    EXPECT_EQ(log.filter(" stop").size(), 2);
    station.stop();
}
