#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace quorlin {

// Tells when the settings file or the active timetable changed on disk (edited by hand, copied
// from a share, replaced by rename, written by another tool), once the folder has been quiet for
// a second. A change that leaves a file's bytes as last remembered is not told, so the program's
// own saves, already applied, cause no second reload.
class ConfigurationWatcher : public QObject
{
    Q_OBJECT

public:
    ConfigurationWatcher(const QString& programDir, QObject* parent, int quietMs = 1000);

    // The timetable now active; its bytes as they are now count as seen.
    void rememberTimetable(const QString& path);
    // The settings file's bytes as they are now count as seen.
    void rememberSettings();

signals:
    void settingsChanged();
    void timetableChanged();

private:
    void watchFiles();
    void check();

    QString m_settingsPath;
    QString m_timetablePath;
    QByteArray m_seenSettings;
    QByteArray m_seenTimetable;
    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
};

} // namespace quorlin
