#pragma once

#include <QDateTime>
#include <QString>

namespace quorlin {

// The value that stands for a failed time fetch: year 100, 1 January, 00:00:00.
QDateTime NoWebTime();

// The local time a time page carries in <year> <month> <day> <hour> <minite> <second>, or
// NoWebTime() when the page holds no valid time.
QDateTime parseTimePage(const QString& page);

} // namespace quorlin
