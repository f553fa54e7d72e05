#include "atomic_file.h"

#include "log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorlin {
namespace {

// The temporary copy sits beside the file so the rename never crosses a file system.
constexpr char kTemporaryMark[] = ".quorlin-";

QString failure(const QString& path, int error)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    qCWarning(logCore, "Cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(reason));
    return QStringLiteral("无法写入文件 %1：%2").arg(path, reason);
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += n;
    }
    return true;
}

// umask() is read only by setting it, which would leave files made meanwhile on other threads
// (the log, the ring history) unmasked; the kernel shows it in /proc instead.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            bool ok = false;
            const mode_t mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&ok, 8) : 0;
            if (ok) {
                return mask;
            }
        }
    }
    return 0077; // unknown: the strictest rather than a file anyone may read
}

// A new file gets the mode an ordinary create would give it; a replaced one keeps its own.
mode_t modeFor(const QByteArray& path)
{
    struct stat old{};
    if (::stat(path.constData(), &old) == 0) {
        return old.st_mode & 07777;
    }
    return 0666 & ~currentUmask();
}

void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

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
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + kTemporaryMark + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return {failure(path, errno)};
    }
    const bool written = ::fchmod(fd, modeFor(target)) == 0 && writeAll(fd, bytes) &&
                         ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.constData());
        return {failure(path, error)};
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return {failure(path, error)};
    }
    syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
    return {};
}

QStringList removeStaleTemporaryCopies(const QString& folder, const QDateTime& now)
{
    QStringList removed;
    const QDir dir(folder);
    const QString pattern = QStringLiteral("*") + QLatin1String(kTemporaryMark) + "??????";
    for (const QFileInfo& info : dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden)) {
        if (info.lastModified().secsTo(now) > 60 && QFile::remove(info.filePath())) {
            removed.append(info.fileName());
        }
    }
    return removed;
}

} // namespace quorlin
