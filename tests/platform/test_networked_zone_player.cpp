#include "platform/networked_zone_player.h"
#include "tone_file.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace quorlin;
using namespace quorlin::test;

namespace {

// The speakers' server's end of a zone's pipe: what reached it, and when.
class ServerEnd
{
public:
    explicit ServerEnd(const QString& path)
    {
        ::mkfifo(path.toLocal8Bit().constData(), 0600);
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    }
    ~ServerEnd() { ::close(m_fd); }
    // Bytes read now.
    qint64 read()
    {
        char buffer[65536];
        qint64 total = 0;
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            total += got;
        }
        return total;
    }

private:
    int m_fd = -1;
};

// What is left for the server after `ms`: it reads in real time, so what the player wrote is
// still there to be taken back for a while.
qint64 leftAfter(ServerEnd& server, int ms)
{
    QElapsedTimer waited;
    waited.start();
    waitFor([&] { return waited.elapsed() >= ms; });
    return server.read();
}

} // namespace

// A zone's player feeding a pipe of the server's, with a bell to ring.
class NetworkedZonePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeTone(bell, 3);
        player.feedInto(fifo, 400);
    }
    QTemporaryDir dir;
    const QString fifo = dir.filePath("zone1");
    const QString bell = dir.filePath("bell.wav");
    ServerEnd server{fifo};
    NetworkedZonePlayer player{"甲楼", ""};
};

// A bell made ready for its second is fed to the server one buffer before it, so that the
// speakers sound on the second; what it tells is held back until the router starts it on the
// second. A stop takes back what was written ahead of the server.
TEST_F(NetworkedZonePlayerTest, FeedsABellOneBufferBeforeItsSecondAndTellsItOnTheSecond)
{
    QStringList told;
    player.setProgressHandler([&told](PlaybackProgress p) {
        told.append(p == PlaybackProgress::FirstSound ? "sound" : "end");
    });

    constexpr int kDueMs = 800;
    QElapsedTimer clock;
    clock.start();
    player.prepare({bell}, 1, kDueMs);
    qint64 firstBytesAt = -1;
    waitFor([&] {
        if (server.read() > 0 && firstBytesAt < 0) {
            firstBytesAt = clock.elapsed();
        }
        return clock.elapsed() >= kDueMs - 50;
    });
    EXPECT_GE(firstBytesAt, 200);
    EXPECT_LT(firstBytesAt, kDueMs - 50) << "fed before its second";
    EXPECT_TRUE(told.isEmpty()) << "nothing told before the router starts it";

    player.setPlaylist({bell}, 1);
    player.play();
    ASSERT_TRUE(waitFor([&] { return told.contains("sound"); }));

    player.stop();
    EXPECT_EQ(leftAfter(server, 500), 0) << "nothing more after the stop";
}

// A bell made ready and then called off before its second is silenced; without a stream from
// the server, a sound fails with the reason.
TEST_F(NetworkedZonePlayerTest, ABellCalledOffIsSilencedAndNoStreamFails)
{
    player.prepare({bell}, 1, 400);
    qint64 fed = 0;
    ASSERT_TRUE(waitFor([&] { return (fed += server.read()) > 0; }, 3000));
    player.prepare({}, 0, -1);
    EXPECT_EQ(leftAfter(server, 500), 0);

    player.feedInto(QString(), 400);
    QStringList failures;
    player.setErrorHandler([&failures](const QString&, const QString& why) { failures.append(why); });
    player.setPlaylist({bell}, 1);
    player.play();
    ASSERT_TRUE(waitFor([&] { return !failures.isEmpty(); }, 3000));
    EXPECT_EQ(failures, QStringList("分区“甲楼”还没有网络音箱服务器的声音流"));
}
