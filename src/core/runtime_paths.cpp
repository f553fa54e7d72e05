#include "runtime_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace quorlin {

QString runtimePrefix()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/Quorlin-%1-").arg(getuid())
                         : dir + QStringLiteral("/Quorlin-");
}

QString homeSocketPath(const QString& programDir, const QString& kind)
{
    const QByteArray dir = QDir(programDir).canonicalPath().toUtf8();
    return runtimePrefix() +
           QString::fromLatin1(
               QCryptographicHash::hash(dir, QCryptographicHash::Sha256).toHex().left(16)) +
           u'.' + kind;
}

} // namespace quorlin
