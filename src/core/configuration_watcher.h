#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace quorlin {

// The records a timetable's bytes hold, and whether the last one is complete: a file still being
// written stops inside a record.
struct TimetableShape
{
    qsizetype records = 0;
    bool whole = true;
};
TimetableShape timetableShape(const QByteArray& bytes);

// Tells when the settings file or the active timetable changed on disk (edited by hand, copied
// from a share, replaced by rename, written by another tool), once the folder has been quiet for
// a second. A change that leaves a file's bytes as last remembered is not told, so the program's
// own saves, already applied, cause no second reload. A timetable is told only whole (every
// record ended, nothing cut after the last); one that is cut, empty or has lost more than half
// of its records is looked at again each second and believed only after doubtMs.
class ConfigurationWatcher : public QObject
{
    Q_OBJECT

public:
    ConfigurationWatcher(const QString& programDir, QObject* parent, int quietMs = 1000,
                         int doubtMs = 10'000);

    // The timetable now active; its bytes as they are now count as seen.
    void rememberTimetable(const QString& path);
    // The settings file's bytes as they are now count as seen.
    void rememberSettings();
    // Whether the settings file's bytes differ from those last seen.
    bool settingsDiffer() const;

signals:
    void settingsChanged();
    // tasksLost: how many records fewer than the timetable told before.
    void timetableChanged(int tasksLost);

private:
    void watchFiles();
    void check();

    QString m_settingsPath;
    QString m_timetablePath;
    QByteArray m_seenSettings;
    QByteArray m_seenTimetable;
    qsizetype m_seenRecords = 0;
    int m_doubtMs;
    QElapsedTimer m_doubtSince; // valid while a changed timetable waits to be believed
    QByteArray m_doubtedTimetable;
    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
};

} // namespace quorlin
