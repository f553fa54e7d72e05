#pragma once

#include "atomic_file.h"
#include "gbk_text.h"
#include "task.h"

#include <QString>

#include <optional>

namespace quorlin {

// The file of a timetable name in the program directory, or nullopt for a name that could lead
// out of it (a path separator, "..", a control character) or that is empty (no timetable chosen).
std::optional<QString> TimetablePath(const QString& programDir, const QString& name);

// One timetable file. Records are changed on the file's bytes, so text this program cannot
// decode elsewhere in the file is kept exactly as it was.
class TimetableFile
{
public:
    explicit TimetableFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }
    bool exists() const;
    // The decoded text; empty when the file is missing.
    DecodedText readText() const;

    WriteResult AppendTaskRecord(const QString& record) const;
    // Replaces the record that begins with the occurrence-th copy of header (from 0, letter case
    // ignored), so of two records alike only the one meant changes.
    WriteResult ReplaceTaskRecord(const QString& header, int occurrence,
                                  const QString& record) const;
    // Removes the record that begins with the occurrence-th copy of header (from 0), so of two
    // records alike only the one meant goes; the line break after it stays.
    WriteResult RemoveTaskRecord(const QString& header, int occurrence) const;
    WriteResult ClearTimetable() const;

private:
    QString m_path;
};

// How many records before task k (from 1) begin with the same header as it.
int recordOccurrence(const TaskTable& table, int task);

} // namespace quorlin
