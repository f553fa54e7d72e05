#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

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

// Writes through a temporary file beside it, synced, then renamed over it and the folder synced:
// a crash, a power cut or a full disk leaves either the old file or the new one, never a mix,
// and any failure leaves the old file untouched and says why.
WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes);

// Removes the temporary copies an interrupted write left in folder (older than a minute, so a
// write in progress elsewhere is left alone); returns the names removed.
QStringList removeStaleTemporaryCopies(const QString& folder, const QDateTime& now);

} // namespace quorlin
