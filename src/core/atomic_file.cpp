#include "atomic_file.h"

#include <QFile>
#include <QSaveFile>

namespace quorlin {

std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString())};
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return {QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString())};
    }
    return {};
}

} // namespace quorlin
