#include "platform/networked_zone_player.h"
#include "tone_file.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace quorlin;
using namespace quorlin::test;

namespace {

// The speakers' server's end of a zone's pipe: the stream it reads, from its first byte, read
// steadily on a thread of its own as the server does, whatever the test's thread is doing.
class ServerEnd
{
public:
    explicit ServerEnd(const QString& path)
    {
        ::mkfifo(path.toLocal8Bit().constData(), 0600);
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
        m_reader = std::thread([this] {
            char buffer[65536];
            while (m_reading) {
                for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
                    const std::lock_guard lock(m_mutex);
                    m_stream.append(buffer, got);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~ServerEnd()
    {
        m_reading = false;
        m_reader.join();
        ::close(m_fd);
    }
    qsizetype size()
    {
        const std::lock_guard lock(m_mutex);
        return m_stream.size();
    }
    // Milliseconds into the stream of its first sound after byte `from`; -1 when none.
    double firstSoundMs(qsizetype from = 0)
    {
        const std::lock_guard lock(m_mutex);
        for (qsizetype i = from; i < m_stream.size(); ++i) {
            if (m_stream[i] != 0) {
                return double(i) / kBytesPerMs;
            }
        }
        return -1;
    }
    // Lets the stream flow for `ms`, the test's thread handling its events meanwhile.
    static void wait(int ms)
    {
        QElapsedTimer waited;
        waited.start();
        waitFor([&] { return waited.elapsed() >= ms; });
    }

    static constexpr double kBytesPerMs = 48 * 4;

private:
    int m_fd = -1;
    std::mutex m_mutex;
    QByteArray m_stream;
    std::atomic<bool> m_reading{true};
    std::thread m_reader;
};

} // namespace

// A zone's player feeding a pipe of the server's, with a bell to ring.
class NetworkedZonePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeTone(bell, 3);
        fed.start();
        player.feedInto(fifo, kLeadMs);
    }
    static constexpr int kLeadMs = 400;
    QTemporaryDir dir;
    const QString fifo = dir.filePath("zone1");
    const QString bell = dir.filePath("bell.wav");
    ServerEnd server{fifo};
    NetworkedZonePlayer player{"甲楼", ""};
    QElapsedTimer fed; // the stream's start
};

// The server is fed without a break, silence between sounds; a bell made ready for its second
// enters the stream one buffer before it, to the millisecond, so that the speakers sound on the
// second; what it tells is held back until the router starts it on the second. After a stop the
// stream is silence again.
TEST_F(NetworkedZonePlayerTest, FeedsABellOneBufferBeforeItsSecondAndTellsItOnTheSecond)
{
    QStringList told;
    player.setProgressHandler([&told](PlaybackProgress p) {
        told.append(p == PlaybackProgress::FirstSound ? "sound" : "end");
    });
    ServerEnd::wait(100);
    ASSERT_GT(server.size(), 0);
    EXPECT_EQ(server.firstSoundMs(), -1);

    constexpr int kDueMs = 800;
    const qint64 preparedAt = fed.elapsed();
    player.prepare({bell}, 1, QDateTime::currentMSecsSinceEpoch() + kDueMs);
    ServerEnd::wait(kDueMs - 20);
    EXPECT_TRUE(told.isEmpty()) << "nothing told before the router starts it";
    EXPECT_NEAR(server.firstSoundMs(), double(preparedAt + kDueMs - kLeadMs), 6);

    player.setPlaylist({bell}, 1);
    player.play();
    ASSERT_TRUE(waitFor([&] { return told.contains("sound"); }));

    player.stop();
    ServerEnd::wait(30); // what was on its way
    const qsizetype stopped = server.size();
    ServerEnd::wait(300);
    EXPECT_GT(server.size() - stopped, 300 * ServerEnd::kBytesPerMs / 2) << "fed on";
    EXPECT_EQ(server.firstSoundMs(stopped), -1) << "silence after the stop";
}

// A bell made ready and then called off before its second is silenced; without a stream from
// the server, a sound fails with the reason.
TEST_F(NetworkedZonePlayerTest, ABellCalledOffIsSilencedAndNoStreamFails)
{
    player.prepare({bell}, 1, QDateTime::currentMSecsSinceEpoch() + kLeadMs);
    ASSERT_TRUE(waitFor([&] { return server.firstSoundMs() >= 0; }, 3000));
    player.prepare({}, 0, -1);
    ServerEnd::wait(30);
    const qsizetype calledOff = server.size();
    ServerEnd::wait(300);
    EXPECT_EQ(server.firstSoundMs(calledOff), -1);

    player.feedInto(QString(), kLeadMs);
    QStringList failures;
    player.setErrorHandler([&failures](const QString&, const QString& why) { failures.append(why); });
    player.setPlaylist({bell}, 1);
    player.play();
    ASSERT_TRUE(waitFor([&] { return !failures.isEmpty(); }, 3000));
    EXPECT_EQ(failures, QStringList("分区“甲楼”还没有网络音箱服务器的声音流"));
}
