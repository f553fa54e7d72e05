#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorlin {

// A file of the page, built into the program: the box has no internet, so nothing is fetched
// from elsewhere.
struct PageFile
{
    QByteArray contentType;
    QByteArray bytes;
};

// The file a path names ("/" is the page itself); nullopt for any other path.
std::optional<PageFile> pageFile(const QString& path);

} // namespace quorlin
