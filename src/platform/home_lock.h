#pragma once

#include <QLockFile>
#include <QString>

namespace quorlin {

// Marks the program directory as in use by one running engine: two engines on one directory,
// two headless ones or the desktop program beside the user's service, would ring every bell
// twice. A lock left by a process that is gone is taken over.
class HomeLock
{
public:
    explicit HomeLock(const QString& programDir);

    bool acquired() const { return m_acquired; }
    // Why it was not acquired, in the user's words.
    QString refusal() const { return m_refusal; }

private:
    QLockFile m_lock;
    bool m_acquired = false;
    QString m_refusal;
};

} // namespace quorlin
