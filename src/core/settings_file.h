#pragma once

#include "atomic_file.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace quorlin {

// The settings file: INI syntax, read and written key by key in one of its sections ("SYSTEM"
// for the settings, "ZONES" for the school's zones) with the semantics of the Windows
// private-profile functions. There is no cache: every read goes to the file and every write is
// made at once.
class SettingsFile
{
public:
    explicit SettingsFile(const QString& programDir, QString section = QStringLiteral("SYSTEM"));

    static QString SettingsPath(const QString& programDir);
    const QString& path() const { return m_path; }

    // The key's value, or "" when the key or the file is absent. Key names ignore letter case.
    QString read(QStringView key) const;
    // Creates the file when needed; other keys, comments and sections are kept byte for byte.
    WriteResult write(QStringView key, QStringView value) const;
    // Several keys in one write: all of them change, or none.
    struct Entry
    {
        QStringView key;
        QStringView value;
    };
    WriteResult write(std::initializer_list<Entry> entries) const;
    WriteResult write(const std::vector<Entry>& entries) const;

private:
    WriteResult write(const Entry* first, const Entry* last) const;

    QString m_path;
    QString m_section;
};

} // namespace quorlin
