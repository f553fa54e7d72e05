#include "stream_pipe.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorlin {
namespace {

// What the server has not read yet stays under 80 ms of sound (two of its chunks are normal):
// more would delay every sound after it, for good.
constexpr int kMostQueuedBytes = 48000 * 4 * 80 / 1000;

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
    m_path = path;
    ++m_opened;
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

bool StreamPipe::write(const char* data, std::size_t size)
{
    if (m_fd < 0 || queued() > kMostQueuedBytes) {
        return false; // a server that stalled catches up on this block's silence
    }
    return ::write(m_fd, data, size) == ssize_t(size);
}

int StreamPipe::queued() const
{
    int bytes = 0;
    return m_fd >= 0 && ::ioctl(m_fd, FIONREAD, &bytes) == 0 ? bytes : 0;
}

} // namespace quorlin
