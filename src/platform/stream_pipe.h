#pragma once

#include <QString>

#include <cstddef>

namespace quorlin {

// The named pipe a speakers' server reads a zone's sound from, held open by the program for
// reading too: opening never waits for the server, and the server never sees its end of input.
class StreamPipe
{
public:
    StreamPipe() = default;
    ~StreamPipe();
    StreamPipe(const StreamPipe&) = delete;
    StreamPipe& operator=(const StreamPipe&) = delete;

    // Holds `path` open (again, when the server made a new pipe there); "" when it is, else why
    // not in the caretaker's words.
    QString open(const QString& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // Writes what the pipe has room for now, nothing while the server is behind; never waits.
    // Returns whether it wrote.
    bool write(const char* data, std::size_t size);
    // Bytes written and not yet read by the server.
    int queued() const;
    // Counts the pipes opened: a new one is a new stream for the server.
    int opened() const { return m_opened; }

private:
    int m_fd = -1;
    QString m_path;
    int m_opened = 0;
};

} // namespace quorlin
