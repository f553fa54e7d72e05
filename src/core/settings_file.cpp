/*
 * Finds, reads and replaces single keys in an INI file while leaving its other lines as they are.
 * The file is handled as a list of raw byte lines; locate decodes them one at a time only to
 * compare names, and its indexes tell read which line to take and write where to replace or
 * insert. The public write overloads all end in the private one, which changes the list in memory
 * and writes the file once.
 */
#include "settings_file.h"

#include "gbk_text.h"

#include <QByteArrayList>

#include <span>

namespace quorlin {
namespace {

QString decodeLine(const QByteArray& line)
{
    return decodeStored(line).text.trimmed();
}

// Section name of a "[name]" line, or nullopt for any other line.
std::optional<QString> sectionName(const QString& line)
{
    // The rest of the line is the name when the closing bracket is missing: "[SYSTEM" still opens
    // SYSTEM. Text after the bracket is ignored.
    if (!line.startsWith(u'[')) {
        return std::nullopt;
    }
    const qsizetype close = line.indexOf(u']');
    return line.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isKeyLine(const QString& line, QStringView key)
{
    const qsizetype eq = line.indexOf(u'=');
    // eq > 0 rules out a line that begins with "=". A commented ";City=3" does not match City, as
    // the semicolon is part of its name.
    return eq > 0 && sameName(QStringView(line).first(eq).trimmed(), key);
}

QString valueOf(const QString& line)
{
    // Splits at the first "=", so the value may contain others: "a=b=c" gives "b=c".
    QString value = line.mid(line.indexOf(u'=') + 1).trimmed();
    // The profile functions drop one pair of matching surrounding quotes.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

struct Location
{
    qsizetype sectionLine = -1; // index of the section's "[name]" line
    qsizetype keyLine = -1;     // index of the key's line inside it
    qsizetype lastEntry = -1;   // last non-blank line of the section
};

Location locate(const QByteArrayList& lines, QStringView section, QStringView key)
{
    Location at;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = decodeLine(lines[i]);
        if (auto name = sectionName(line)) {
            if (at.sectionLine >= 0 && inSection) {
                break; // only the first section of the name counts
            }
            inSection = sameName(*name, section);
            if (inSection) {
                // The header counts as the last entry at first, so a key added to an empty section
                // goes right below it.
                at.sectionLine = at.lastEntry = i;
            }
            continue;
        }
        if (!inSection || line.isEmpty()) {
            continue;
        }
        // Blank lines do not move this mark, so new keys land before the blank lines that separate
        // sections.
        at.lastEntry = i;
        // The first of several lines with the same key wins, for reading and for writing.
        if (at.keyLine < 0 && isKeyLine(line, key)) {
            at.keyLine = i;
        }
    }
    return at;
}

QByteArrayList splitLines(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        return {};
    }
    QByteArrayList lines = bytes.split('\n');
    // Without this, the "\n" that write puts at the end would add one more blank line on every
    // save.
    if (lines.back().isEmpty()) {
        lines.removeLast(); // the text ended with a line break
    }
    return lines;
}

} // namespace

SettingsFile::SettingsFile(const QString& programDir, QString section)
    : m_path(SettingsPath(programDir)), m_section(std::move(section))
{
}

QString SettingsFile::SettingsPath(const QString& programDir)
{
    return programDir + QStringLiteral("/SystemConfiguration.DLL");
}

QString SettingsFile::read(QStringView key) const
{
    const auto bytes = readWholeFile(m_path);
    if (!bytes) {
        return {};
    }
    const QByteArrayList lines = splitLines(*bytes);
    const Location at = locate(lines, m_section, key);
    return at.keyLine < 0 ? QString() : valueOf(decodeLine(lines[at.keyLine]));
}

WriteResult SettingsFile::write(QStringView key, QStringView value) const
{
    return write({{key, value}});
}

WriteResult SettingsFile::write(std::initializer_list<Entry> entries) const
{
    return write(entries.begin(), entries.end());
}

WriteResult SettingsFile::write(const std::vector<Entry>& entries) const
{
    return write(entries.data(), entries.data() + entries.size());
}

WriteResult SettingsFile::write(const Entry* first, const Entry* last) const
{
    const QByteArray old = readWholeFile(m_path).value_or(QByteArray());
    QByteArrayList lines = splitLines(old);
    // Keep the file's own line ends; a new file gets CR LF.
    const bool crlf = old.isEmpty() || old.contains("\r\n");
    for (const Entry& e : std::span(first, last)) {
        // The carriage return belongs to the line here, since join supplies only "\n".
        const QByteArray entry =
            encodeStored(e.key) + '=' + encodeStored(e.value) + (crlf ? "\r" : "");
        // Looked up afresh for each entry, as an insert shifts the lines below it and a section
        // appended for the first entry must be found by the second.
        const Location at = locate(lines, m_section, e.key);
        if (at.keyLine >= 0) {
            lines[at.keyLine] = entry;
        } else if (at.sectionLine >= 0) {
            lines.insert(at.lastEntry + 1, entry);
        } else {
            lines.append('[' + encodeStored(m_section) + ']' + (crlf ? "\r" : ""));
            lines.append(entry);
        }
    }
    return writeFileAtomically(m_path, lines.join('\n') + '\n');
}

} // namespace quorlin
