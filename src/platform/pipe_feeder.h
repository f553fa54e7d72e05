#pragma once

#include "stream_pipe.h"

#include <QString>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace quorlin {

// Feeds a zone's stream on the speakers' server without a break, in real time: silence between
// sounds, so that the server plays in step all the time, and the player's sound spliced in at
// the very sample of the moment it is due. The player writes, as fast as it decodes, into a pipe
// of the feeder's own; a thread of the feeder's takes from it ten milliseconds at a time.
class PipeFeeder
{
public:
    using Clock = std::chrono::steady_clock;

    PipeFeeder();
    ~PipeFeeder();
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

    // Where the player writes (raw 16-bit stereo samples at 48 kHz); "" when it could not be made.
    QString playerPipe() const { return m_playerPipePath; }
    // Feeds the server's pipe from now on; "" when it does, else why not.
    QString feed(const QString& serverPipe);
    // Stops feeding the server (it is gone).
    void stopFeeding();

    // The player's sound from now on enters the stream at `at` (at once when that has passed).
    void soundFrom(Clock::time_point at);
    // The player's sound is thrown away until the next soundFrom.
    void discard();
    // While held, silence is fed and the player's sound waits (a pause).
    void hold(bool held);
    // Whether all the player wrote has gone to the server.
    bool fedOut();

private:
    void run();
    // Fills one block from the player's pipe, from `offset` bytes on; the rest stays silence.
    void takeSound(char* block, std::size_t offset, std::size_t size);
    void throwAwaySound();
    // Watches the server read a chunk before the block at `nextBlock` is due, and from what
    // is still queued then, learns how the server dates that block; false when it read nothing.
    bool measureServer(Clock::time_point nextBlock);

    QTemporaryDir m_dir;
    QString m_playerPipePath;
    int m_playerPipe = -1;
    StreamPipe m_server;
    std::mutex m_mutex; // guards the server pipe and what follows
    bool m_discarding = true;
    bool m_held = false;
    Clock::time_point m_soundFrom;
    std::array<char, 4> m_carry{}; // a sample frame split between two reads
    std::size_t m_carried = 0;
    // How much later than its timeline here the server dates the stream: every sound is fed
    // that much earlier. Measured every half second, and at once for a new pipe or after a
    // block was lost. Only the feeder's thread uses it.
    Clock::duration m_serverDelay{};
    int m_measuredPipe = 0; // the pipe it was measured on
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

} // namespace quorlin
