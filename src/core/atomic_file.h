#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorlin {

// Outcome of a file write: empty error on success, otherwise a message for the user.
struct WriteResult
{
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The whole file, or nullopt when it does not exist or cannot be read.
std::optional<QByteArray> readWholeFile(const QString& path);

// Writes through a temporary file and a rename, so a crash or a full disk never leaves a
// half-written file behind.
WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace quorlin
