#include "single_instance.h"

#include "core/log.h"

#include <QDir>
#include <QStandardPaths>

namespace quorlin {
namespace {

QString lockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    return dir + QStringLiteral("/Quorlin-7Kq2Xw9Rm4Tz8Bv3.lock");
}

} // namespace

SingleInstance::SingleInstance() : m_lock(lockPath())
{
    m_lock.setStaleLockTime(0); // only a dead owner makes a lock stale
    m_acquired = m_lock.tryLock(0);
    if (m_lock.error() == QLockFile::LockFailedError) {
        qCInfo(logPlatform).noquote() << "another copy of the program holds" << m_lock.fileName();
    } else if (!m_acquired) {
        qCWarning(logPlatform).noquote()
            << QStringLiteral("cannot take the lock %1: %2")
                   .arg(m_lock.fileName(), m_lock.error() == QLockFile::PermissionError
                                               ? QStringLiteral("permission denied")
                                               : QStringLiteral("unknown error"));
    }
}

} // namespace quorlin
