/*
 * Reads a timetable file and changes it one record at a time, working on bytes rather than decoded
 * text. A change loads the whole file, finds the record's span from its header and occurrence
 * number, splices the bytes and writes the complete result back in one call. The object holds just
 * the path, so each operation starts from what is on disk. recordOccurrence counts from 0, as the
 * replace and remove calls expect.
 */
#include "timetable_file.h"

#include <QFileInfo>

namespace quorlin {
namespace {

bool leadsOutOfDirectory(const QString& name)
{
    // Both kinds of slash are refused on every platform, and ".." is refused anywhere in the name,
    // so "a..b" is turned down too.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') ||
        name.contains(QStringLiteral(".."))) {
        return true;
    }
    return std::any_of(name.begin(), name.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

struct Span
{
    qsizetype start = -1;
    qsizetype length = 0;
};

// The stored record that begins with the occurrence-th copy of header (from 0), from the header
// to the end of the first "<End>" after it; start −1 when there is none.
Span findRecord(const QByteArray& file, const QString& header, int occurrence)
{
    const QByteArray key = encodeStored(header).toLower();
    // Lowering the case keeps the byte count, so a position found in this copy is also valid in
    // file.
    const QByteArray lower = file.toLower();
    if (key.isEmpty()) {
        return {};
    }
    qsizetype start = -1;
    for (int n = 0; n <= occurrence; ++n) {
        // The initial −1 makes the first search begin at 0, and each later one begins a byte past
        // the previous hit. With occurrence 1 the loop runs twice and stops on the second copy.
        start = lower.indexOf(key, start + 1);
        if (start < 0) {
            return {};
        }
    }
    constexpr QByteArrayView kEnd = "<End>";
    const qsizetype end = file.indexOf(kEnd, start);
    if (end < 0) {
        return {};
    }
    // With the header at 10 and "<End>" at 50 the length is 50 + 5 − 10 = 45, end marker included.
    return {start, end + kEnd.size() - start};
}

} // namespace

std::optional<QString> TimetablePath(const QString& programDir, const QString& name)
{
    if (leadsOutOfDirectory(name)) {
        return std::nullopt;
    }
    return programDir + u'/' + name + QStringLiteral(".INI");
}

bool TimetableFile::exists() const
{
    return QFileInfo(m_path).isFile();
}

DecodedText TimetableFile::readText() const
{
    return decodeStored(readWholeFile(m_path).value_or(QByteArray()));
}

WriteResult TimetableFile::AppendTaskRecord(const QString& record) const
{
    const QByteArray old = readWholeFile(m_path).value_or(QByteArray());
    return writeFileAtomically(m_path, old + encodeStored(record));
}

WriteResult TimetableFile::ReplaceTaskRecord(const QString& header, int occurrence,
                                             const QString& record) const
{
    QByteArray file = readWholeFile(m_path).value_or(QByteArray());
    const Span found = findRecord(file, header, occurrence);
    // A record that is no longer found leaves the file unwritten.
    if (found.start < 0) {
        return {QStringLiteral("在作息表中找不到要修改的任务，请重新载入配置后再试。")};
    }
    return writeFileAtomically(m_path, file.replace(found.start, found.length, encodeStored(record)));
}

WriteResult TimetableFile::RemoveTaskRecord(const QString& header, int occurrence) const
{
    QByteArray file = readWholeFile(m_path).value_or(QByteArray());
    const Span found = findRecord(file, header, occurrence);
    if (found.start < 0) {
        return {QStringLiteral("在作息表中找不到要删除的任务，请重新载入配置后再试。")};
    }
    return writeFileAtomically(m_path, file.remove(found.start, found.length));
}

int recordOccurrence(const TaskTable& table, int task)
{
    // The task number starts at 1 and must lie within the table, as it indexes the records
    // directly. For headers A, B, a, task 3 gives 1.
    const QString& header = table.records[std::size_t(task - 1)].header;
    int earlier = 0;
    for (int k = 1; k < task; ++k) {
        earlier += table.records[std::size_t(k - 1)].header.compare(header, Qt::CaseInsensitive) == 0;
    }
    return earlier;
}

WriteResult TimetableFile::ClearTimetable() const
{
    return writeFileAtomically(m_path, QByteArray());
}

} // namespace quorlin
