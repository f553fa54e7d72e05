#include "stream_pipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace quorlin {
namespace {

// Room for a bell written ahead at once: a write into a full pipe would hold the player, and a
// stop waits for that write.
constexpr int kPipeBytes = 1024 * 1024;

} // namespace

StreamPipe::~StreamPipe()
{
    close();
}

QString StreamPipe::open(const QString& path)
{
    const QByteArray name = path.toLocal8Bit();
    struct stat onDisk{};
    if (::stat(name.constData(), &onDisk) != 0) {
        close();
        return QStringLiteral("管道 %1 不存在（%2）").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat held{};
    if (m_fd >= 0 && path == m_path && ::fstat(m_fd, &held) == 0 && held.st_ino == onDisk.st_ino &&
        held.st_dev == onDisk.st_dev) {
        return {};
    }
    close();
    if (!S_ISFIFO(onDisk.st_mode)) {
        return QStringLiteral("%1 不是命名管道").arg(path);
    }
    // Read and write: opening never waits for the server, and the pipe stays open while the
    // player opens and closes it.
    m_fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        return QStringLiteral("无法打开管道 %1（%2）")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (::fstat(m_fd, &held) != 0 || !S_ISFIFO(held.st_mode)) {
        close();
        return QStringLiteral("%1 不是命名管道").arg(path);
    }
    ::fcntl(m_fd, F_SETPIPE_SZ, kPipeBytes); // a smaller pipe still plays, a stop waits longer
    m_path = path;
    return {};
}

void StreamPipe::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_path.clear();
}

qint64 StreamPipe::drain()
{
    qint64 total = 0;
    std::array<char, 65536> buffer{};
    while (m_fd >= 0) {
        const ssize_t got = ::read(m_fd, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        total += got;
    }
    return total;
}

} // namespace quorlin
