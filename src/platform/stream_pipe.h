#pragma once

#include <QString>

namespace quorlin {

// The named pipe a speakers' server reads a zone's sound from, held open by the program: the
// server never sees its end of input between sounds, and what was written ahead of the server
// can be taken back when a sound stops.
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
    // Throws away what the server has not read yet; returns how many bytes.
    qint64 drain();

private:
    int m_fd = -1;
    QString m_path;
};

} // namespace quorlin
