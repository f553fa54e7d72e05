#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A client of plain sockets for tests that must control every byte and the address it comes
// from (any of 127.0.0.0/8), and see when the server closes.
class RawClient
{
public:
    // A small receive buffer (bytes) keeps what the system holds for a client that does not read
    // small.
    RawClient(quint16 port, const char* from = "127.0.0.1", int receiveBuffer = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) {
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        m_connected = ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                      ::connect(m_fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_connected; }
    bool send(const QByteArray& bytes)
    {
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // What arrives until the server closes or `ms` pass; closed() then tells which.
    QByteArray readUntilClosed(int ms)
    {
        QByteArray got;
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && receive(got, 50)) {
        }
        return got;
    }
    // What arrives until nothing has come for `quietMs`.
    QByteArray readUntilQuiet(int quietMs)
    {
        QByteArray got;
        for (;;) {
            const qsizetype before = got.size();
            if (!receive(got, quietMs) || got.size() == before) {
                return got;
            }
        }
    }
    // Reads one answer: its head and the Content-Length bytes after it.
    QByteArray readAnswer(int ms)
    {
        QByteArray got;
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            const qsizetype end = got.indexOf("\r\n\r\n");
            if (end >= 0) {
                const qsizetype at = got.toLower().indexOf("content-length: ");
                const qsizetype length = got.mid(at + 16, got.indexOf('\r', at) - at - 16).toLongLong();
                if (got.size() >= end + 4 + length) {
                    break;
                }
            }
            if (!receive(got, 50)) {
                break;
            }
        }
        return got;
    }
    bool closed() const { return m_closed; }

private:
    // Adds what arrives within `ms` to `got`; false once the server has closed.
    bool receive(QByteArray& got, int ms)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) {
            return true;
        }
        char buffer[65536];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            m_closed = true;
            return false;
        }
        got.append(buffer, n);
        return true;
    }

    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
};

inline int statusOf(const QByteArray& answer)
{
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}
