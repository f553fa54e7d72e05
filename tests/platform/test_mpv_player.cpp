/*
 * Drives the mpv-backed player, beeper and output list with real mpv instances, sending sound to a
 * file, to a null output or to a test sound server. A test registers handlers, sets a playlist,
 * starts it, then waits with waitFor until the expected events have come. Handlers append to local
 * lists or fixture lists, and the assertions compare those lists, so both the order and the number
 * of events matter. Events are told later than the call that causes them, which is why the tests
 * process Qt events before judging that something stayed untold.
 */
#include "log_folder.h"
#include "tone_file.h"
#include "sound_server.h"
#include "platform/audio_outputs.h"
#include "platform/mpv_beeper.h"
#include "platform/mpv_player.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quorlin;
using namespace quorlin::test;

// Members are built in order of declaration and destroyed in reverse, so the directory must stay
// declared before the player: the player's options name a file inside it, and it must outlive the
// player writing there.
class MpvPlayerTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString pcm() const { return dir.filePath("out.pcm"); }
    // The pcm output writes the decoded sound to a file and needs no sound card, so playback does
    // not depend on the machine's audio.
    MpvPlayer player{{}, "ao=pcm ao-pcm-file=" + dir.filePath("out.pcm")};
    // Tests that make their own player append to these same two lists from their own handlers,
    // while the fixture's player stays unstarted.
    QList<int> states;
    QStringList playing;

    // A fatal failure here keeps the test body from running, so a machine where mpv cannot start
    // shows the player's own error instead of a row of timeouts.
    void SetUp() override
    {
        ASSERT_TRUE(player.open()) << player.error().toStdString();
        writeTone(dir.filePath("a.wav"), 0.2);
        writeTone(dir.filePath("b.wav"), 0.2);
        player.setPlayStateHandler([this](int state) {
            states.append(state);
            // The name is taken at the moment of the playing state, so an item that never starts
            // leaves no entry.
            if (state == kPlaying) {
                playing.append(player.currentMediaName());
            }
        });
    }
};

TEST_F(MpvPlayerTest, PlaysTheWholeListPassAfterPass)
{
    player.setPlaylist({dir.filePath("a.wav"), dir.filePath("b.wav")}, 3);
    player.play();
    // Two items in three passes make 6 ended items; waiting for fewer would compare the list
    // before the last pass is done.
    ASSERT_TRUE(waitFor([&] { return states.count(kMediaEnded) == 6; }));
    EXPECT_EQ(playing, QStringList({"a.wav", "b.wav", "a.wav", "b.wav", "a.wav", "b.wav"}));
    EXPECT_GT(QFileInfo(pcm()).size(), 0);
    EXPECT_FALSE(player.isPlaying());
}

// The missing file never reaches the playing state, so two a.wav entries in a row show that the
// list went past it and wrapped round to its start.
TEST_F(MpvPlayerTest, LoopsUntilStoppedAndSkipsWhatItCannotOpen)
{
    player.setPlaylist({dir.filePath("a.wav"), dir.filePath("missing.mp3")},
                       MediaPlayer::kUntilStopped);
    player.play();
    // Four starts of a.wav need at least four passes, which a playlist ended by its missing item
    // would not reach.
    ASSERT_TRUE(waitFor([&] { return playing.size() >= 4; }));
    EXPECT_EQ(playing.mid(0, 2), QStringList({"a.wav", "a.wav"}));
    player.stop();
    ASSERT_TRUE(waitFor([&] { return states.last() == kStopped; }));
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(MpvPlayerTest, PauseAndResumeAreReported)
{
    // ao=null keeps real time, so there is time to pause.
    MpvPlayer timed({}, "ao=null");
    timed.setPlayStateHandler([this](int state) { states.append(state); });
    // Thirty seconds in real time keep the item from ending by itself during the pause, the resume
    // and the stop.
    writeTone(dir.filePath("long.wav"), 30);
    timed.setPlaylist({dir.filePath("long.wav")}, 1);
    timed.play();
    ASSERT_TRUE(waitFor([&] { return timed.isPlaying(); }));
    timed.setPaused(true);
    ASSERT_TRUE(waitFor([&] { return states.last() == kPaused; }));
    EXPECT_FALSE(timed.isPlaying());
    timed.setPaused(false);
    ASSERT_TRUE(waitFor([&] { return states.last() == kPlaying; }));
    timed.stop();
    ASSERT_TRUE(waitFor([&] { return states.last() == kStopped; }));
}

TEST_F(MpvPlayerTest, BellsThatCannotBePlayedAreReportedAndLoggedAndTheNextOnePlays)
{
    // Declared before the player, so logging is installed before the player can write anything and
    // is taken down after the player is gone.
    const test::LogFolder log;
    const QString corrupt = dir.filePath("坏.mp3");
    QByteArray noise(4096, Qt::Uninitialized);
    // The fixed seed gives the same 1024 words, 4096 bytes, in each run, so whether mpv rejects
    // the file does not vary from run to run.
    QRandomGenerator(170).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(noise);
    // Closing flushes the bytes to disk before mpv opens the file by its path.
    file.close();
    const QString missing = dir.filePath("不存在.mp3");

    MpvPlayer silent({}, "ao=null");
    QList<QPair<QString, QString>> errors;
    silent.setErrorHandler([&](const QString& item, const QString& reason) {
        errors.append({item, reason});
    });
    silent.setPlayStateHandler([&](int state) {
        states.append(state);
        if (state == kPlaying) {
            playing.append(silent.currentMediaName());
        }
    });
    silent.setPlaylist({corrupt, missing, dir.filePath("a.wav")}, 1);
    silent.play();
    // An item that fails counts as ended too: two failures and one played tone make 3.
    ASSERT_TRUE(waitFor([&] { return states.count(kMediaEnded) == 3; }));

    EXPECT_EQ(playing, QStringList({"a.wav"}));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].first, corrupt);
    EXPECT_EQ(errors[1].first, missing);
    for (const auto& [item, reason] : errors) {
        EXPECT_FALSE(reason.isEmpty());
        // The tabs and the final newline pin the category and the end of the entry, so a reason
        // cut short or extended in the log would not match.
        EXPECT_TRUE(
            log.text().contains("\tquorlin.player\tcannot play " + item + ": " + reason + "\n"))
            << log.text().toStdString();
    }
}

// Each playback tells its first sound once and its end once; a playback stopped, or replaced
// before its end, tells nothing more, even when its events arrive after the next play().
TEST_F(MpvPlayerTest, FirstSoundAndEndAreToldOncePerPlayback)
{
    QStringList told;
    player.setProgressHandler([&](PlaybackProgress progress) {
        told.append(progress == PlaybackProgress::FirstSound ? "sound" : "end");
    });
    // Four items are heard here, two in each of two passes, yet one sound and one end are
    // expected: progress is told for the playback, not for its items.
    player.setPlaylist({dir.filePath("a.wav"), dir.filePath("b.wav")}, 2);
    player.play();
    ASSERT_TRUE(waitFor([&] { return told.contains("end"); }));
    EXPECT_EQ(told, QStringList({"sound", "end"}));

    told.clear();
    MpvPlayer timed({}, "ao=null");
    timed.setProgressHandler([&](PlaybackProgress progress) {
        told.append(progress == PlaybackProgress::FirstSound ? "sound" : "end");
    });
    writeTone(dir.filePath("long.wav"), 30);
    timed.setPlaylist({dir.filePath("long.wav")}, 1);
    timed.play();
    ASSERT_TRUE(waitFor([&] { return told.contains("sound"); }));
    // The stop, the new playlist and the new start follow each other without events being
    // processed by the test, so late events of the long tone can arrive during the second
    // playback.
    timed.stop();
    timed.setPlaylist({dir.filePath("a.wav")}, 1);
    timed.play();
    ASSERT_TRUE(waitFor([&] { return told.contains("end"); }));
    // Leaves time for stray events to arrive and then delivers them; comparing at once could miss
    // an extra one.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    // The first sound is the long tone's, the other two entries are a.wav's. An end told for the
    // stopped tone would stand between them or after them.
    EXPECT_EQ(told, QStringList({"sound", "sound", "end"}));

    told.clear();
    timed.setPlaylist({dir.filePath("long.wav")}, 1);
    timed.play();
    // Stopped before the first sound can be told, so this playback must stay silent altogether.
    timed.stop();
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(told, QStringList());
}

// A bell prepared ahead starts by unpausing the second instance: it is the current item as soon
// as play() returns, while a normal start learns its item from mpv later. A prepared file that
// cannot be opened, or another playlist, plays the normal way.
TEST_F(MpvPlayerTest, APreparedBellStartsAtOnceAndAnythingElsePlaysAsUsual)
{
    MpvPlayer timed({}, "ao=null");
    QStringList told;
    QStringList errors;
    timed.setProgressHandler([&](PlaybackProgress progress) {
        told.append(progress == PlaybackProgress::FirstSound ? "sound" : "end");
    });
    timed.setErrorHandler([&](const QString& item, const QString&) { errors.append(item); });
    // Handles events during the 600 ms instead of sleeping through them, so the player can act on
    // what mpv reports while the item is being prepared.
    const auto settle = [] {
        QDeadlineTimer pause(600);
        while (!pause.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    };
    writeTone(dir.filePath("long.wav"), 30);
    timed.setPlaylist({dir.filePath("long.wav")}, 1);
    timed.play();
    ASSERT_TRUE(waitFor([&] { return told.contains("sound"); }));

    timed.prepare({dir.filePath("a.wav")}, 2);
    settle(); // decoded, paused, while the long one plays on
    EXPECT_EQ(timed.currentMediaName(), u"long.wav");
    told.clear();
    // Same files and same number of passes as were prepared; the prepared bell is meant for
    // exactly this request.
    timed.setPlaylist({dir.filePath("a.wav")}, 2);
    timed.play();
    // No events are processed between play() and this check, so the name cannot have come from a
    // later mpv event.
    EXPECT_EQ(timed.currentMediaName(), u"a.wav");
    ASSERT_TRUE(waitFor([&] { return told.contains("end"); }));
    // The long tone was cut off by this start and must add no end of its own.
    EXPECT_EQ(told, QStringList({"sound", "end"}));
    EXPECT_FALSE(timed.isPlaying());

    const QString missing = dir.filePath("不存在.wav");
    timed.prepare({missing}, 1);
    settle();
    // The list starts with the file that could not be prepared, so play() has nothing ready to
    // unpause and the failure must still be told.
    timed.setPlaylist({missing, dir.filePath("b.wav")}, 1);
    timed.play();
    EXPECT_NE(timed.currentMediaName(), u"不存在.wav");
    ASSERT_TRUE(waitFor([&] { return errors.contains(missing); }));

    told.clear();
    timed.prepare({dir.filePath("a.wav")}, 1);
    settle();
    // The prepared a.wav does not match this list; b.wav must play, and the unused preparation
    // must tell no sound or end.
    timed.setPlaylist({dir.filePath("b.wav")}, 1);
    timed.play();
    ASSERT_TRUE(waitFor([&] { return told.contains("end"); }));
    EXPECT_EQ(told, QStringList({"sound", "end"}));
}

TEST(MpvBeeper, SoundsThroughTheConfiguredOutput)
{
    QTemporaryDir dir;
    // The beeper's scope ends before the final check, so its mpv instance is gone when the file is
    // measured. The result of the wait is not used; the size check afterwards decides.
    const QString out = dir.filePath("beep.pcm");
    {
        MpvBeeper beeper({}, "ao=pcm ao-pcm-file=" + out);
        beeper.beep();
        waitFor([&] { return QFileInfo(out).size() > 8000; }, 5000);
    }
    EXPECT_GT(QFileInfo(out).size(), 8000);
}

// The loudest sample of a file of 16-bit samples.
int peakOf(const QString& pcm)
{
    QFile file(pcm);
    if (!file.open(QIODevice::ReadOnly)) {
        // Distinguishes an unreadable file from a silent one, which gives 0; both fail the checks
        // for a positive peak.
        return -1;
    }
    const QByteArray data = file.readAll();
    int peak = 0;
    // The bound i + 1 leaves out a lone last byte, so a file of odd length is not read past its
    // end.
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        // The low byte comes first, and quint8 keeps it from being sign-extended over the high
        // one. Bytes 18 FC make 0xFC18, which is -1000 as qint16, so 1000 is compared. Widening to
        // int before abs lets -32768 become 32768.
        peak = std::max(peak, std::abs(int(qint16(quint8(data[i]) | (quint8(data[i + 1]) << 8)))));
    }
    return peak;
}

TEST(MpvPlayerOpening, APlayerNeverOpenedPlaysAtTheVolumeSetBefore)
{
    QTemporaryDir dir;
    writeTone(dir.filePath("a.wav"), 0.3);
    const auto peakAt = [&](int volume) {
        const QString out = dir.filePath(QStringLiteral("at%1.pcm").arg(volume));
        // Without a wave header the file holds samples from its first byte, and s16 matches the
        // two-byte steps of peakOf; header bytes would be taken for loud samples.
        MpvPlayer player({}, "ao=pcm ao-pcm-waveheader=no audio-format=s16 ao-pcm-file=" + out);
        EXPECT_FALSE(player.isValid()); // no mpv instance before it is needed
        // Volume and device are set while no mpv instance exists, so the player has to keep them
        // and hand them over when play() makes one.
        player.setVolume(volume);
        player.setAudioDevice(QStringLiteral("alsa/hw:9,9"));
        player.setPlaylist({dir.filePath("a.wav")}, 1);
        bool ended = false;
        player.setProgressHandler([&](PlaybackProgress p) {
            ended = ended || p == PlaybackProgress::PlayedThrough;
        });
        player.play();
        EXPECT_TRUE(player.isValid());
        EXPECT_TRUE(waitFor([&] { return ended; }));
        EXPECT_EQ(player.volume(), volume);
        EXPECT_EQ(player.audioDevice(), u"alsa/hw:9,9"); // given to the instance made later
        return peakOf(out);
    };
    const int full = peakAt(100);
    const int quiet = peakAt(40);
    EXPECT_GT(full, 4000);
    EXPECT_GT(quiet, 0);
    // The volume is not a plain factor: a linear 40 would give 0.4 of the full peak and fail this.
    // With a full peak of 16000, the quiet one must stay below 4000.
    EXPECT_LT(quiet, full / 4);
}

// A player that cannot be made fails its playlist aloud: its item is told with the reason and
// the playback ends, so no bell is followed forever in silence.
TEST(MpvHandle, BadOptionIsReportedAndFailsThePlaylist)
{
    MpvPlayer player({}, "no-such-option=1");
    EXPECT_FALSE(player.open());
    EXPECT_TRUE(player.error().contains("no-such-option"));

    QStringList told;
    player.setErrorHandler(
        [&](const QString& item, const QString& reason) { told.append(item + ": " + reason); });
    player.setProgressHandler([&](PlaybackProgress p) {
        told.append(p == PlaybackProgress::PlayedThrough ? "over" : "sounded");
    });
    player.setPlaylist({"上课.mp3"}, 1);
    player.play();
    // Reporting from inside play() would call the handlers before the caller has finished starting
    // the playback.
    EXPECT_TRUE(told.isEmpty()); // told later, as the player's events are
    EXPECT_TRUE(waitFor([&] { return told.size() == 2; }));
    EXPECT_TRUE(told.value(0).startsWith("上课.mp3: mpv option no-such-option")) << told.join('|').toStdString();
    EXPECT_EQ(told.value(1), "over");

    player.play(); // a stop before the report comes: nothing is told of the old playback
    player.stop();
    // Delivers whatever the failed start had queued; the count stays at the two entries of the
    // first playback.
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 2);
}

// The players' events need a QCoreApplication, so it is made before the tests run. Tests defined
// below still run, because gtest registers them during static initialisation, before main is
// entered.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Three rules show in the result: the "auto" entry is dropped, an entry without a name is dropped,
// and an empty description is replaced by the name.
TEST(AudioOutputs, DeviceListOfMpv)
{
    const QByteArray json =
        R"([{"name":"auto","description":"Autoselect device"},)"
        R"({"name":"alsa/hw:1,0","description":"USB Audio, USB Audio"},)"
        R"({"name":"pulse/usb","description":""},{"description":"no name"}])";
    EXPECT_EQ(parseAudioDeviceList(json),
              QList<AudioDevice>({{"alsa/hw:1,0", "USB Audio, USB Audio"}, {"pulse/usb", "pulse/usb"}}));
    EXPECT_TRUE(parseAudioDeviceList("not json").isEmpty());
}

// ALSA's plugin entries never count as real outputs. Hardware entries are offered when no sound
// server sink is listed; as soon as one is, whether pulse or pipewire, it hides them.
TEST(AudioOutputs, ACaretakerChoosesAmongRealOutputsOnly)
{
    const AudioDevice usbSink{"pulse/alsa_output.usb-amp", "USB 扩音机"};
    const AudioDevice card{"alsa/hw:CARD=USB,DEV=0", "USB Audio, USB Audio"};
    const AudioDevice front{"alsa/front:CARD=PCH,DEV=0", "HDA Intel PCH, Front output"};
    const AudioDevice plugins[] = {{"alsa/lavrate", "Rate Converter Plugin Using Libav/FFmpeg Library"},
                                   {"alsa/oss", "Open Sound System"},
                                   {"alsa/default", "Default ALSA Output"},
                                   {"alsa/pulse", "PulseAudio Sound Server"}};
    QList<AudioDevice> all{card, front, usbSink};
    all.append(QList<AudioDevice>(std::begin(plugins), std::end(plugins)));
    EXPECT_EQ(realOutputs(all), QList<AudioDevice>{usbSink}); // the sound server's, when one runs
    all.removeOne(usbSink);
    // The "alsa/pulse" entry is still in the list here, yet it does not count as a running sound
    // server, so both hardware outputs are offered in their original order.
    EXPECT_EQ(realOutputs(all), QList<AudioDevice>({card, front}));
    EXPECT_EQ(realOutputs({{"pipewire/speakers", "Speakers"}, card}),
              QList<AudioDevice>({{"pipewire/speakers", "Speakers"}}));
}

TEST(AudioOutputs, TheRunningPlayerListsAndSwitchesOutputs)
{
    MpvPlayer player(QString(), QStringLiteral("ao=null"));
    MpvBeeper beeper(QString(), QStringLiteral("ao=null"));
    ASSERT_TRUE(player.open());
    MpvAudioOutputs outputs(player, beeper, QStringLiteral("ao=null"));
    EXPECT_TRUE(player.audioDeviceList().startsWith(u"[{")); // mpv's JSON, "auto" at least
    outputs.use(QStringLiteral("alsa/hw:9,9"));
    EXPECT_EQ(player.audioDevice(), u"alsa/hw:9,9");
    // An empty choice means mpv's own selection, which the player reports as "auto".
    outputs.use(QString());
    EXPECT_EQ(player.audioDevice(), u"auto");
}


// The pre-bell signal of a sound card that is gone sounds on the default output, as the bells
// do, at every signal while the card is away. (A sound server's own sink that is gone is
// replaced by the server itself.)
TEST(MpvBeeperOutputs, ASignalWhoseCardIsGoneSoundsOnTheDefault)
{
    SoundServer server({"amplifier"});
    if (!server.running()) {
        GTEST_SKIP() << "needs pulseaudio and pactl";
    }
    MpvBeeper beeper(QStringLiteral("alsa/plughw:CARD=Gone,DEV=0"), QString());
    // The second round shows that falling back is not a one-time recovery.
    for (int signal = 1; signal <= 2; ++signal) {
        SCOPED_TRACE(signal);
        beeper.beep();
        EXPECT_TRUE(waitFor([&] { return server.playingSinks().contains("amplifier"); }, 5000));
        // Without this pause the second wait could be satisfied by the first tone still playing.
        QThread::msleep(600); // the tone is over
    }
}

// An unplugged output: the bell sounds at once on the default one instead of in silence, that
// is told once, and the chosen output is used again as soon as it is back.
TEST(MpvPlayerOutputs, AChosenOutputThatIsGoneRingsOnTheDefaultUntilItIsBack)
{
    SoundServer server({"amplifier", "usb"});
    if (!server.running()) {
        GTEST_SKIP() << "needs pulseaudio and pactl";
    }
    QTemporaryDir dir;
    // Long enough for the sink to be still playing after the handler's 100 ms sleep and its query
    // to the sound server.
    writeTone(dir.filePath("bell.wav"), 1.5);
    MpvPlayer player(QStringLiteral("pulse/usb"), QString());
    ASSERT_TRUE(player.open()) << player.error().toStdString();
    QStringList lost;
    QStringList failures;
    QStringList heardOn; // the sinks playing at each first sound
    bool ended = false;
    player.setOutputLostHandler([&](const QString& output) { lost.append(output); });
    player.setErrorHandler([&](const QString& item, const QString& why) { failures.append(item + why); });
    player.setProgressHandler([&](PlaybackProgress progress) {
        if (progress == PlaybackProgress::FirstSound) {
            QThread::msleep(100); // the stream is on its sink by now
            heardOn.append(server.playingSinks().join(','));
        } else {
            ended = true;
        }
    });
    const auto ring = [&] {
        // Cleared before the start, or the end of the previous bell would satisfy the wait at
        // once.
        ended = false;
        player.setPlaylist({dir.filePath("bell.wav")}, 1);
        player.play();
        return waitFor([&] { return ended; });
    };

    ASSERT_TRUE(ring());
    EXPECT_EQ(heardOn, QStringList{"usb"});
    EXPECT_TRUE(player.lostOutput().isEmpty());

    ASSERT_TRUE(server.removeSink("usb"));
    ASSERT_TRUE(ring());
    // Rung twice with the sink away: both bells must reach the amplifier, while the loss is told
    // for the first alone.
    ASSERT_TRUE(ring());
    EXPECT_EQ(heardOn, QStringList({"usb", "amplifier", "amplifier"}));
    EXPECT_EQ(lost, QStringList{"pulse/usb"}); // once, not at every bell
    EXPECT_EQ(player.lostOutput(), u"pulse/usb");
    EXPECT_TRUE(failures.isEmpty()) << failures.join('|').toStdString();

    ASSERT_TRUE(server.addSink("usb"));
    QThread::msleep(300); // the sound server tells its clients
    // Sleeping handles no Qt events, so the news of the returned sink is delivered here, before
    // the next bell picks its output.
    QCoreApplication::processEvents();
    ASSERT_TRUE(ring());
    EXPECT_EQ(heardOn.last(), u"usb");
    EXPECT_TRUE(player.lostOutput().isEmpty());
}

// A live announcement's playlist: the chime, then the microphone (here a sink's monitor) plays
// on until stopped; a microphone that is not there is told as a failed item.
TEST(MpvPlayerOutputs, TheMicrophoneFollowsTheChimeAndAMissingOneIsTold)
{
    // A sink's monitor is a recording source that carries what the sink plays, so "mic" stands in
    // for a microphone without any hardware.
    SoundServer server({"amplifier", "mic"});
    if (!server.running()) {
        GTEST_SKIP() << "needs pulseaudio and pactl";
    }
    QTemporaryDir dir;
    writeTone(dir.filePath("chime.wav"), 0.3);
    MpvPlayer player(QStringLiteral("pulse/amplifier"), QString());
    ASSERT_TRUE(player.open()) << player.error().toStdString();
    QStringList failures;
    bool ended = false;
    player.setErrorHandler([&](const QString& item, const QString&) { failures.append(item); });
    player.setProgressHandler([&](PlaybackProgress progress) {
        ended = ended || progress == PlaybackProgress::PlayedThrough;
    });
    player.setPlaylist({dir.filePath("chime.wav"), "av://pulse:mic.monitor"}, 1);
    player.play();
    EXPECT_TRUE(waitFor([&] { return player.currentMediaName().contains("mic.monitor"); }, 5000))
        << player.currentMediaName().toStdString();
    // The single pass would be over by now if the microphone ended like a file; it must still be
    // playing with no end told.
    QThread::msleep(500);
    QCoreApplication::processEvents();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FALSE(ended);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('|').toStdString();
    // A stopped playback tells no end, so ended is still false when the next list starts and can
    // be set by that list alone.
    player.stop();

    player.setPlaylist({"av://pulse:no-such-microphone"}, 1);
    player.play();
    EXPECT_TRUE(waitFor([&] { return ended; }, 5000));
    EXPECT_EQ(failures, QStringList{"av://pulse:no-such-microphone"});
}
