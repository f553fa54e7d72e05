#include "pipe_feeder.h"

#include "core/log.h"

#include <fcntl.h>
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
constexpr auto kBlock = std::chrono::milliseconds(10);
constexpr std::size_t kBlockBytes = kRate / 100 * kFrameBytes;
// A feeder held up for longer (the machine stopped or swapped) starts afresh instead of
// catching up in a burst the server would play late.
constexpr auto kGiveUpCatchingUp = std::chrono::milliseconds(100);
// Room for a bell decoded at once: the player never waits on a full pipe.
constexpr int kPlayerPipeBytes = 1024 * 1024;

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

void PipeFeeder::run()
{
    // Started from the bells' thread, it shares its raised priority: a late block is a gap
    // every speaker of the zone hears.
    auto next = Clock::now();
    std::array<char, kBlockBytes> block{};
    while (m_running) {
        const auto due = std::chrono::duration_cast<std::chrono::nanoseconds>(next.time_since_epoch());
        const timespec wake{time_t(due.count() / 1'000'000'000), long(due.count() % 1'000'000'000)};
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        if (Clock::now() - next > kGiveUpCatchingUp) {
            next = Clock::now();
        }
        block.fill(0);
        {
            const std::lock_guard lock(m_mutex);
            if (m_discarding) {
                throwAwaySound();
            } else if (!m_held && m_soundFrom < next + kBlock) {
                // The sound begins at its own sample within this block, or at its start.
                const auto into = std::max(Clock::duration::zero(), m_soundFrom - next);
                const auto frames = std::size_t(
                    std::chrono::duration_cast<std::chrono::microseconds>(into).count() * kRate /
                    1'000'000);
                takeSound(block.data(), frames * kFrameBytes, block.size());
            }
            // A server that reads nothing (stopped, gone) loses the block rather than hold the
            // feeder; the pipe is non-blocking.
            m_server.write(block.data(), block.size());
        }
        next += kBlock;
    }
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
