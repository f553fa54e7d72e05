/*
 * Appends log lines to one open file and moves that file to a dated name when a line of another
 * day arrives. open() has to succeed before append(), because it sets the file name and learns
 * from the first stored line which day the existing lines belong to. A program restarted after
 * midnight therefore still archives yesterday's lines under yesterday's date.
 */
#include "log_file.h"

#include <QDir>

namespace quorlin {
namespace {

constexpr int kDaysKept = 7;

QString currentName()
{
    return QStringLiteral("quorlin.log");
}

// The day of the lines already in a file: the date its first line starts with.
QDate dayOfLines(const QString& path)
{
    // A missing or empty file, or one that starts with something else, gives a null date, which
    // append() takes as nothing to archive.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QDate::fromString(QString::fromLatin1(file.read(10)), Qt::ISODate);
}

} // namespace

LogFile::LogFile(const QString& folder) : m_folder(folder)
{
}

bool LogFile::open(QDate today)
{
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("cannot create the folder %1").arg(m_folder);
        return false;
    }
    m_file.setFileName(QDir(m_folder).filePath(currentName()));
    m_day = dayOfLines(m_file.fileName());
    removeOldArchives(today);
    return openFile();
}

bool LogFile::append(QDate day, const QByteArray& line)
{
    // An earlier day counts as a change too, so a clock set back also starts a new file.
    if (m_day.isValid() && m_day != day) {
        // The file is closed first because archive() renames or copies it by path through its own
        // QFile objects, and openFile() then starts an empty one.
        m_file.close();
        if (!archive() || !openFile()) {
            return false;
        }
        removeOldArchives(day);
        m_full = false;
    }
    m_day = day;
    if (m_full) {
        return true;
    }
    // The size includes lines from before a restart, as the file is opened for appending.
    if (m_file.size() + line.size() > kMaxBytesPerDay) {
        m_full = true;
        const QByteArray last = day.toString(Qt::ISODate).toLatin1() +
                                " -- the log has reached its size for the day; later lines of "
                                "this day are dropped\n";
        return m_file.write(last) == last.size();
    }
    if (m_file.write(line) != line.size()) {
        m_error = QStringLiteral("%1: %2").arg(m_file.fileName(), m_file.errorString());
        return false;
    }
    return true;
}

bool LogFile::openFile()
{
    // Unbuffered: every line reaches the system at once.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        m_error = QStringLiteral("%1: %2").arg(m_file.fileName(), m_file.errorString());
        return false;
    }
    return true;
}

bool LogFile::archive()
{
    QFile current(m_file.fileName());
    QFile target(archivePath(m_day));
    bool done = false;
    if (!target.exists()) {
        done = current.rename(target.fileName());
    } else {
        // The clock was set back over midnight and forward again, so that day has a file
        // already: add these lines to it.
        done = current.open(QIODevice::ReadOnly) &&
               target.open(QIODevice::WriteOnly | QIODevice::Append) &&
               target.write(current.readAll()) == current.size() && current.remove();
    }
    if (!done) {
        const QFile& failed = current.error() != QFileDevice::NoError ? current : target;
        m_error = QStringLiteral("%1: %2").arg(target.fileName(), failed.errorString());
    }
    return done;
}

void LogFile::removeOldArchives(QDate today)
{
    QDir folder(m_folder);
    const QString prefix = currentName() + u'.';
    const QStringList names = folder.entryList({prefix + u'*'}, QDir::Files);
    for (const QString& name : names) {
        const QDate day = QDate::fromString(name.mid(prefix.size()), Qt::ISODate);
        // An archive exactly seven days old stays: on the 10th the 3rd is kept and the 2nd
        // removed.
        if (day.isValid() && day.daysTo(today) > kDaysKept) {
            folder.remove(name);
        }
    }
}

QString LogFile::archivePath(QDate day) const
{
    return QDir(m_folder).filePath(currentName() + u'.' + day.toString(Qt::ISODate));
}

} // namespace quorlin
