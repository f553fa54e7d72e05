#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>

namespace quorlin {

// The program's log file "quorlin.log" in its folder. Each file holds one day: on the first line
// of a new day the file is renamed "quorlin.log.YYYY-MM-DD" after the day of its lines, and such
// files older than 7 days are removed. A day's file stops growing at kMaxBytesPerDay with a line
// that says so, so nothing can fill the disk through the log. The day is passed in, so tests
// can turn the calendar.
class LogFile
{
public:
    static constexpr qint64 kMaxBytesPerDay = 16 * 1024 * 1024;

    explicit LogFile(const QString& folder);

    // Creates the folder, opens the file for appending and removes files too old on `today`.
    bool open(QDate today);
    // Writes one line straight through to the system, so a crash loses nothing. A line past
    // the day's size is dropped (not an error).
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
    bool m_full = false; // the day's file has reached its size
    QString m_error;
};

} // namespace quorlin
