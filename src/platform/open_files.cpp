/*
 * Lifts the soft limit on file descriptors as far as the hard limit permits; a failed call is
 * logged and leaves the limit as it was.
 */
#include "open_files.h"

#include "core/log.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorlin {

int raiseOpenFileLimit()
{
    constexpr rlim_t kWanted = 65536;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        qCWarning(logPlatform, "cannot read the open-file limit: %s", std::strerror(errno));
        return 1024;
    }
    // A hard limit of 4096 gives 4096; an unlimited one gives 65536.
    const rlim_t wanted = std::min(kWanted, limit.rlim_max);
    if (limit.rlim_cur < wanted) {
        rlimit raised{wanted, limit.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        } else {
            qCWarning(logPlatform, "cannot raise the open-file limit from %llu: %s",
                      static_cast<unsigned long long>(limit.rlim_cur), std::strerror(errno));
        }
    }
    // Capped before the cast, since an unlimited value would not fit an int.
    return int(std::min<rlim_t>(limit.rlim_cur, kWanted));
}

} // namespace quorlin
