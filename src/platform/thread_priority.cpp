#include "thread_priority.h"

#include "core/log.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorlin {
namespace {

// A raised nice value, not a real-time class: the event loop also draws the window and reads
// files, and a real-time thread busy with that would starve the sound server.
constexpr int kNice = -10;

} // namespace

void raiseTimerThreadPriority()
{
    // errno is read at once: the logging macros call into the library before their arguments.
    const int refused =
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNice) == 0 ? 0 : errno;
    if (refused == 0) {
        qCInfo(logSchedule, "the bell timer runs at nice %d", kNice);
    } else {
        qCInfo(logSchedule,
               "the bell timer keeps normal priority (nice %d refused: %s; allow it with "
               "LimitNICE=-10 or RLIMIT_NICE)",
               kNice, std::strerror(refused));
    }
}

void lowerThisThreadPriority(int nice)
{
    // Raising one's own nice value is always allowed; a failure only leaves it as it was.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) != 0) {
        const int failed = errno;
        qCWarning(logPlatform, "cannot lower a worker thread's priority: %s", std::strerror(failed));
    }
}

} // namespace quorlin
