#pragma once

#include "task.h"

namespace quorlin {

// All complete records of a timetable file's text, in file order. Text outside records is
// ignored; a record missing a key runs on into the next one until the key is found.
std::vector<TimetableRecord> ParseTimetable(QStringView text);

struct PathItem
{
    QString path;
    QString mode; // "顺序" plays in order; any other text plays at random
    bool operator==(const PathItem&) const = default;
};

// The items "<path>path<pathend>mode<mode>" of a path list text, in order.
QList<PathItem> ParsePathList(QStringView text);

// The smallest N such that "<start N" occurs nowhere in the text.
int NextRecordNumber(QStringView text);

} // namespace quorlin
