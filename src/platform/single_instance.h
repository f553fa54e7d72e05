#pragma once

#include <QLockFile>

namespace quorlin {

// Holds the lock that marks the one running copy of the program for the user; a lock left by a
// killed process is taken over.
class SingleInstance
{
public:
    SingleInstance();
    // False when another copy runs.
    bool acquired() const { return m_acquired; }

private:
    QLockFile m_lock;
    bool m_acquired = false;
};

} // namespace quorlin
