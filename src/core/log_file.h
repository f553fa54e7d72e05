#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>

namespace quorlin {

// The program's log file "quorlin.log" in its folder. Each file holds one day: on the first line
// of a new day the file is renamed "quorlin.log.YYYY-MM-DD" after the day of its lines, and such
// files older than 7 days are removed. The day is passed in, so tests can turn the calendar.
class LogFile
{
public:
    explicit LogFile(const QString& folder);

    // Creates the folder, opens the file for appending and removes files too old on `today`.
    bool open(QDate today);
    // Writes one line straight through to the system, so a crash loses nothing.
    bool append(QDate day, const QByteArray& line);
    QString errorString() const { return m_error; }

private:
    bool openFile();
    bool archive();
    void removeOldArchives(QDate today);
    QString archivePath(QDate day) const;

    QString m_folder;
    QFile m_file;
    QDate m_day; // the day of the lines in the file; null while it holds none
    QString m_error;
};

} // namespace quorlin
