#include "clock.h"

#include <chrono>
#include <thread>

namespace quorlin {

void SystemClock::sleepUntil(qint64 msecsSinceEpoch) const
{
    // The system clock itself, not a steady one: the moment is a second of the wall clock.
    std::this_thread::sleep_until(
        std::chrono::system_clock::time_point(std::chrono::milliseconds(msecsSinceEpoch)));
}

} // namespace quorlin
