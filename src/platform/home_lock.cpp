#include "home_lock.h"

#include "core/log.h"

#include <QDir>

namespace quorlin {

HomeLock::HomeLock(const QString& programDir)
    : m_lock(QDir(programDir).filePath(QStringLiteral(".quorlin.lock")))
{
    m_lock.setStaleLockTime(0); // an engine runs for months: only a dead holder frees the lock
    if (m_lock.tryLock(0)) {
        m_acquired = true;
        return;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
        // A folder that cannot be written rings as before; it cannot keep a history either.
        qCWarning(logPlatform, "cannot mark %s as in use: it is not writable",
                  qUtf8Printable(programDir));
        m_acquired = true;
        return;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    m_lock.getLockInfo(&pid, &host, &application);
    m_refusal = QStringLiteral("程序目录 %1 正由另一个 Quorlin（进程 %2）使用，"
                               "同一个程序目录只能运行一个，否则每个铃声会响两遍。")
                    .arg(QDir::toNativeSeparators(programDir))
                    .arg(pid);
    qCCritical(logPlatform, "%s", qUtf8Printable(m_refusal));
}

} // namespace quorlin
