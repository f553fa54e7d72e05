#include "platform/networked_zone_player.h"
#include "tone_file.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

using namespace quorlin;
using namespace quorlin::test;

namespace {

// The speakers' server's end of a zone's pipe, as the server reads it: a 20 ms chunk at each of
// its beats, from the first chunk that came, on a thread of its own, dating each chunk one chunk
// before it read it (silence where a chunk was short).
class ServerEnd
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr qsizetype kChunk = 48 * 4 * 20;

    explicit ServerEnd(const QString& path)
    {
        ::mkfifo(path.toLocal8Bit().constData(), 0600);
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
        m_reader = std::thread([this] {
            int queued = 0;
            while (m_reading && (::ioctl(m_fd, FIONREAD, &queued) != 0 || queued < kChunk)) {
                std::this_thread::sleep_for(std::chrono::microseconds(250));
            }
            auto beat = Clock::now();
            m_firstDate = beat - std::chrono::milliseconds(20);
            for (; m_reading; beat += std::chrono::milliseconds(20)) {
                std::this_thread::sleep_until(beat);
                QByteArray chunk(kChunk, 0);
                [[maybe_unused]] const ssize_t got = ::read(m_fd, chunk.data(), kChunk);
                const std::lock_guard lock(m_mutex);
                m_stream.append(chunk);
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
    // When the server dates the first sound after byte `from`; none when there is none.
    std::optional<Clock::time_point> firstSound(qsizetype from = 0)
    {
        const std::lock_guard lock(m_mutex);
        for (qsizetype i = from; i < m_stream.size(); ++i) {
            if (m_stream[i] != 0) {
                return m_firstDate + std::chrono::microseconds(qint64(i * 1000 / kBytesPerMs));
            }
        }
        return std::nullopt;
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
    Clock::time_point m_firstDate;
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
        player.feedInto(fifo, kLeadMs);
    }
    static constexpr int kLeadMs = 400;
    QTemporaryDir dir;
    const QString fifo = dir.filePath("zone1");
    const QString bell = dir.filePath("bell.wav");
    ServerEnd server{fifo};
    NetworkedZonePlayer player{"甲楼", ""};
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
    EXPECT_FALSE(server.firstSound());

    constexpr int kDueMs = 800;
    const auto preparedAt = ServerEnd::Clock::now();
    player.prepare({bell}, 1, QDateTime::currentMSecsSinceEpoch() + kDueMs);
    ServerEnd::wait(kDueMs - 20);
    EXPECT_TRUE(told.isEmpty()) << "nothing told before the router starts it";
    ASSERT_TRUE(server.firstSound());
    const double datedMs =
        std::chrono::duration<double, std::milli>(*server.firstSound() - preparedAt).count();
    EXPECT_NEAR(datedMs, kDueMs - kLeadMs, 3) << "dated by the server one buffer before its second";

    player.setPlaylist({bell}, 1);
    player.play();
    ASSERT_TRUE(waitFor([&] { return told.contains("sound"); }));

    player.stop();
    ServerEnd::wait(30); // what was on its way
    const qsizetype stopped = server.size();
    ServerEnd::wait(300);
    EXPECT_GT(server.size() - stopped, 300 * ServerEnd::kBytesPerMs / 2) << "fed on";
    EXPECT_FALSE(server.firstSound(stopped)) << "silence after the stop";
}

// A bell made ready and then called off before its second is silenced; without a stream from
// the server, a sound fails with the reason.
TEST_F(NetworkedZonePlayerTest, ABellCalledOffIsSilencedAndNoStreamFails)
{
    player.prepare({bell}, 1, QDateTime::currentMSecsSinceEpoch() + kLeadMs);
    ASSERT_TRUE(waitFor([&] { return server.firstSound().has_value(); }, 3000));
    player.prepare({}, 0, -1);
    ServerEnd::wait(30);
    const qsizetype calledOff = server.size();
    ServerEnd::wait(300);
    EXPECT_FALSE(server.firstSound(calledOff));

    player.feedInto(QString(), kLeadMs);
    QStringList failures;
    player.setErrorHandler([&failures](const QString&, const QString& why) { failures.append(why); });
    player.setPlaylist({bell}, 1);
    player.play();
    ASSERT_TRUE(waitFor([&] { return !failures.isEmpty(); }, 3000));
    EXPECT_EQ(failures, QStringList("分区“甲楼”还没有网络音箱服务器的声音流"));
}

// A bell shorter than the server's buffer is written whole before its second: it is still told
// as sounded, once, after the router has started it, and as ended only once the speakers have
// had it all.
TEST_F(NetworkedZonePlayerTest, AShortBellIsToldSoundedOnItsSecondAndEndedWhenPlayed)
{
    const QString shortBell = dir.filePath("short.wav");
    writeTone(shortBell, 0.1);
    QStringList told;
    player.setProgressHandler([&told](PlaybackProgress p) {
        told.append(p == PlaybackProgress::FirstSound ? "sound" : "end");
    });
    constexpr int kDueMs = 700;
    const qint64 dueAt = QDateTime::currentMSecsSinceEpoch() + kDueMs;
    player.prepare({shortBell}, 1, dueAt);
    ServerEnd::wait(kDueMs);
    EXPECT_TRUE(told.isEmpty());
    player.setPlaylist({shortBell}, 1);
    player.play();
    EXPECT_TRUE(told.isEmpty()) << "told once the router has the request";
    ASSERT_TRUE(waitFor([&] { return told.contains("end"); }));
    EXPECT_EQ(told, QStringList({"sound", "end"}));
    // Its 100 ms sound from the second on, less one 20 ms chunk: the feeder writes one chunk
    // ahead, so it is fed out up to a chunk before the stream's time of its end.
    EXPECT_GE(QDateTime::currentMSecsSinceEpoch(), dueAt + 80) << "ended once the speakers have played it";
}
