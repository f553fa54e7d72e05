#include "media_path.h"

namespace quorlin {

QString resolveStoredPath(const QString& programDir, const QString& stored)
{
    if (!stored.startsWith(u'\\')) {
        return stored;
    }
    return programDir + QString(stored).replace(u'\\', u'/');
}

QString toStoredPath(const QString& programDir, const QString& local)
{
    const QString prefix = programDir + u'/';
    if (!local.startsWith(prefix) && local != programDir) {
        return local;
    }
    return QString(local).sliced(programDir.size()).replace(u'/', u'\\');
}

bool isFolderPath(QStringView path)
{
    return path.endsWith(u'\\') || path.endsWith(u'/');
}

} // namespace quorlin
