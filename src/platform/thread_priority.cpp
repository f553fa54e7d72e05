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
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNice) == 0) {
        qCInfo(logSchedule, "the bell timer runs at nice %d", kNice);
    } else {
        qCDebug(logSchedule, "the bell timer keeps normal priority: %s", std::strerror(errno));
    }
}

void lowerThisThreadPriority(int nice)
{
    // Raising one's own nice value is always allowed; a failure only leaves it as it was.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) != 0) {
        qCWarning(logPlatform, "cannot lower a worker thread's priority: %s", std::strerror(errno));
    }
}

} // namespace quorlin
