#include "timetable_file.h"

#include <QFileInfo>

namespace quorlin {
namespace {

bool leadsOutOfDirectory(const QString& name)
{
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') ||
        name.contains(QStringLiteral(".."))) {
        return true;
    }
    return std::any_of(name.begin(), name.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The stored record that begins with header, from the header to the end of the first "<End>"
// after it; empty when there is none.
QByteArray findRecord(const QByteArray& file, const QString& header)
{
    const QByteArray key = encodeStored(header).toLower();
    const qsizetype start = file.toLower().indexOf(key);
    if (key.isEmpty() || start < 0) {
        return {};
    }
    constexpr QByteArrayView kEnd = "<End>";
    const qsizetype end = file.indexOf(kEnd, start);
    if (end < 0) {
        return {};
    }
    return file.sliced(start, end + kEnd.size() - start);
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

WriteResult TimetableFile::ReplaceTaskRecord(const QString& header, const QString& record) const
{
    QByteArray file = readWholeFile(m_path).value_or(QByteArray());
    const QByteArray old = findRecord(file, header);
    if (old.isEmpty()) {
        return {QStringLiteral("在作息表中找不到要修改的任务，请重新载入配置后再试。")};
    }
    return writeFileAtomically(m_path, file.replace(old, encodeStored(record)));
}

WriteResult TimetableFile::RemoveTaskRecord(const QString& header) const
{
    QByteArray file = readWholeFile(m_path).value_or(QByteArray());
    const QByteArray old = findRecord(file, header);
    if (old.isEmpty()) {
        return {QStringLiteral("在作息表中找不到要删除的任务，请重新载入配置后再试。")};
    }
    return writeFileAtomically(m_path, file.replace(old, QByteArray()));
}

WriteResult TimetableFile::ClearTimetable() const
{
    return writeFileAtomically(m_path, QByteArray());
}

} // namespace quorlin
