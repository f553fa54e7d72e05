#include "configuration_watcher.h"

#include "atomic_file.h"
#include "log.h"
#include "settings_file.h"

#include <QFileInfo>

namespace quorlin {

ConfigurationWatcher::ConfigurationWatcher(const QString& programDir, QObject* parent,
                                           int quietMs)
    : QObject(parent), m_settingsPath(SettingsFile::SettingsPath(programDir))
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &ConfigurationWatcher::check);
    // The folder tells of files replaced by rename, which the file watch loses track of.
    m_watcher.addPath(programDir);
    const auto changed = [this] {
        watchFiles();
        m_quiet.start();
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    rememberSettings();
    watchFiles();
}

void ConfigurationWatcher::rememberTimetable(const QString& path)
{
    if (!m_timetablePath.isEmpty() && m_timetablePath != path) {
        m_watcher.removePath(m_timetablePath);
    }
    m_timetablePath = path;
    m_seenTimetable = readWholeFile(path).value_or(QByteArray());
    watchFiles();
}

void ConfigurationWatcher::rememberSettings()
{
    m_seenSettings = readWholeFile(m_settingsPath).value_or(QByteArray());
}

void ConfigurationWatcher::watchFiles()
{
    for (const QString& path : {m_settingsPath, m_timetablePath}) {
        if (!path.isEmpty() && QFileInfo::exists(path) && !m_watcher.files().contains(path)) {
            m_watcher.addPath(path);
        }
    }
}

void ConfigurationWatcher::check()
{
    const QByteArray settings = readWholeFile(m_settingsPath).value_or(QByteArray());
    if (settings != m_seenSettings) {
        m_seenSettings = settings;
        qCInfo(logCore, "%s changed on disk", qUtf8Printable(m_settingsPath));
        emit settingsChanged();
    }
    if (m_timetablePath.isEmpty()) {
        return;
    }
    const QByteArray timetable = readWholeFile(m_timetablePath).value_or(QByteArray());
    if (timetable != m_seenTimetable) {
        m_seenTimetable = timetable;
        qCInfo(logCore, "%s changed on disk", qUtf8Printable(m_timetablePath));
        emit timetableChanged();
    }
}

} // namespace quorlin
