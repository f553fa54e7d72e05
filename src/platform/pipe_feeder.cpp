#include "pipe_feeder.h"

#include "core/log.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace quorlin {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kFrameBytes = 4; // 16-bit stereo
// One block is one of the server's chunks (its chunk_ms = 20), and one block is always written
// ahead: the server reads a whole chunk at each of its beats, and where it finds less it plays
// silence instead, which would shift everything after it.
constexpr auto kBlock = std::chrono::milliseconds(20);
constexpr std::size_t kBlockBytes = kRate / 50 * kFrameBytes;
// A feeder held up for longer (the machine stopped or swapped) starts afresh instead of
// catching up in a burst the server would play late.
constexpr auto kGiveUpCatchingUp = std::chrono::milliseconds(100);
// Room for a bell decoded at once: the player never waits on a full pipe.
constexpr int kPlayerPipeBytes = 1024 * 1024;
constexpr qint64 kBytesPerMs = kRate / 1000 * kFrameBytes;
// How often the server's reading is measured again, in blocks (half a second).
constexpr int kMeasureEvery = 25;

} // namespace

PipeFeeder::PipeFeeder()
{
    const QString path = m_dir.filePath(QStringLiteral("sound"));
    const QByteArray name = path.toLocal8Bit();
    if (!m_dir.isValid() || ::mkfifo(name.constData(), 0600) != 0) {
        qCWarning(logPlayer).noquote() << "cannot make the networked zone's pipe" << path << ":"
                                       << std::strerror(errno);
        return;
    }
    // Read and write: the player's opening never waits, and its closing is never an end.
    m_playerPipe = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_playerPipe < 0) {
        qCWarning(logPlayer).noquote() << "cannot open" << path << ":" << std::strerror(errno);
        return;
    }
    ::fcntl(m_playerPipe, F_SETPIPE_SZ, kPlayerPipeBytes);
    m_playerPipePath = path;
}

PipeFeeder::~PipeFeeder()
{
    stopFeeding();
    if (m_playerPipe >= 0) {
        ::close(m_playerPipe);
    }
}

QString PipeFeeder::feed(const QString& serverPipe)
{
    {
        const std::lock_guard lock(m_mutex);
        if (const QString why = m_server.open(serverPipe); !why.isEmpty()) {
            return why;
        }
    }
    if (!m_running.exchange(true)) {
        m_thread = std::thread([this] { run(); });
    }
    return {};
}

void PipeFeeder::stopFeeding()
{
    if (m_running.exchange(false)) {
        m_thread.join();
    }
    const std::lock_guard lock(m_mutex);
    m_server.close();
}

void PipeFeeder::soundFrom(Clock::time_point at)
{
    const std::lock_guard lock(m_mutex);
    throwAwaySound(); // what came before this sound is not part of it
    m_discarding = false;
    m_soundFrom = at;
}

void PipeFeeder::discard()
{
    const std::lock_guard lock(m_mutex);
    throwAwaySound();
    m_discarding = true;
}

void PipeFeeder::hold(bool held)
{
    const std::lock_guard lock(m_mutex);
    m_held = held;
}

bool PipeFeeder::fedOut()
{
    const std::lock_guard lock(m_mutex);
    int waiting = 0;
    return m_carried == 0 && Clock::now() >= m_soundFrom &&
           (m_playerPipe < 0 || (::ioctl(m_playerPipe, FIONREAD, &waiting) == 0 && waiting == 0));
}

void PipeFeeder::run()
{
    // Started from the bells' thread, it shares its raised priority: a late block is a gap
    // every speaker of the zone hears.
    // `next` is where the block to write begins on the stream's timeline; it is written one
    // block before that.
    auto next = Clock::now();
    std::array<char, kBlockBytes> block{};
    int sinceMeasured = kMeasureEvery;
    while (m_running) {
        const auto due = std::chrono::duration_cast<std::chrono::nanoseconds>(
            (next - kBlock).time_since_epoch());
        const timespec wake{time_t(due.count() / 1'000'000'000), long(due.count() % 1'000'000'000)};
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        if (Clock::now() - next > kGiveUpCatchingUp) {
            next = Clock::now();
            sinceMeasured = kMeasureEvery; // the server's beat is another now
        }
        block.fill(0);
        {
            const std::lock_guard lock(m_mutex);
            if (m_discarding) {
                throwAwaySound();
            } else if (const auto from = m_soundFrom - m_serverDelay;
                       !m_held && from < next + kBlock) {
                // The sound begins at its own sample within this block, or at its start.
                const auto into = std::max(Clock::duration::zero(), from - next);
                const auto frames = std::size_t(
                    std::chrono::duration_cast<std::chrono::microseconds>(into).count() * kRate /
                    1'000'000);
                takeSound(block.data(), frames * kFrameBytes, block.size());
            }
            // A server that reads nothing (stopped, gone) loses the block rather than hold the
            // feeder; the pipe is non-blocking.
            if (!m_server.write(block.data(), block.size()) || m_server.opened() != m_measuredPipe) {
                sinceMeasured = kMeasureEvery;
            }
        }
        next += kBlock;
        if (++sinceMeasured >= kMeasureEvery && measureServer(next)) {
            sinceMeasured = 0;
        }
    }
}

bool PipeFeeder::measureServer(Clock::time_point nextBlock)
{
    // Until the next block is due: the server reads once in every chunk's time.
    int before = -1;
    while (Clock::now() < nextBlock - kBlock) {
        int queued = 0;
        int pipe = 0;
        {
            const std::lock_guard lock(m_mutex);
            queued = m_server.queued();
            pipe = m_server.opened();
        }
        if (before >= 0 && queued < before) {
            // The server read a chunk just now and dates each chunk one chunk before it read it;
            // what is queued is read a chunk at each of its beats, and the next block after it.
            const auto read = Clock::now();
            const auto queuedTime = std::chrono::microseconds(qint64(queued) * 1000 / kBytesPerMs);
            m_serverDelay = read + queuedTime - nextBlock;
            const std::lock_guard lock(m_mutex);
            m_measuredPipe = pipe;
            return true;
        }
        before = queued;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return false;
}

void PipeFeeder::takeSound(char* block, std::size_t offset, std::size_t size)
{
    std::memcpy(block + offset, m_carry.data(), m_carried);
    offset += m_carried;
    m_carried = 0;
    while (offset < size) {
        const ssize_t got = ::read(m_playerPipe, block + offset, size - offset);
        if (got <= 0) {
            break; // nothing more yet: the rest is silence
        }
        offset += std::size_t(got);
    }
    // Whole frames only: a frame split by the reads waits for the next block.
    m_carried = offset % kFrameBytes;
    std::memcpy(m_carry.data(), block + offset - m_carried, m_carried);
    std::memset(block + offset - m_carried, 0, m_carried);
}

void PipeFeeder::throwAwaySound()
{
    std::array<char, 65536> sink{};
    while (::read(m_playerPipe, sink.data(), sink.size()) > 0) {
    }
    m_carried = 0;
}

} // namespace quorlin
