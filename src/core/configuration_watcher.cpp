#include "configuration_watcher.h"

#include "atomic_file.h"
#include "log.h"
#include "settings_file.h"

#include <QFileInfo>

#include <algorithm>

namespace quorlin {

TimetableShape timetableShape(const QByteArray& bytes)
{
    // The markers are ASCII, whose bytes never occur inside a GB18030 character.
    const qsizetype starts = bytes.count("<start");
    const qsizetype ends = bytes.count("<End>");
    const qsizetype lastStart = bytes.lastIndexOf("<start");
    const qsizetype lastEnd = bytes.lastIndexOf("<End>");
    const bool tailEmpty = lastEnd < 0 || bytes.mid(lastEnd + 5).trimmed().isEmpty();
    return {std::min(starts, ends),
            starts == ends && lastStart <= lastEnd && (starts == 0 || tailEmpty)};
}

ConfigurationWatcher::ConfigurationWatcher(const QString& programDir, QObject* parent,
                                           int quietMs, int doubtMs)
    : QObject(parent), m_settingsPath(SettingsFile::SettingsPath(programDir)), m_doubtMs(doubtMs)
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
    m_seenRecords = timetableShape(m_seenTimetable).records;
    m_doubtSince.invalidate();
    watchFiles();
}

void ConfigurationWatcher::rememberSettings()
{
    m_seenSettings = readWholeFile(m_settingsPath).value_or(QByteArray());
}

bool ConfigurationWatcher::settingsDiffer() const
{
    return readWholeFile(m_settingsPath).value_or(QByteArray()) != m_seenSettings;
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
    if (timetable == m_seenTimetable) {
        m_doubtSince.invalidate(); // it came back as it was
        return;
    }
    // A file half written, or emptied before it is written again, is not the school's timetable
    // yet: the one in force rings on meanwhile.
    const TimetableShape shape = timetableShape(timetable);
    const bool shrank = shape.records < m_seenRecords &&
                        (shape.records == 0 || shape.records * 2 < m_seenRecords);
    if (!shape.whole || shrank) {
        // Only bytes that stayed the same for the whole doubt are believed: a slow copy is
        // still being written.
        if (!m_doubtSince.isValid() || timetable != m_doubtedTimetable) {
            m_doubtSince.start();
            m_doubtedTimetable = timetable;
        }
        if (!m_doubtSince.hasExpired(m_doubtMs)) {
            qCInfo(logCore, "%s changed on disk but looks %s: looked at again shortly",
                   qUtf8Printable(m_timetablePath), shape.whole ? "cut short" : "half written");
            m_quiet.start();
            return;
        }
    }
    m_doubtSince.invalidate();
    const int lost = int(std::max<qsizetype>(m_seenRecords - shape.records, 0));
    m_seenTimetable = timetable;
    m_seenRecords = shape.records;
    qCInfo(logCore, "%s changed on disk (%lld records, %d fewer)", qUtf8Printable(m_timetablePath),
           static_cast<long long>(shape.records), lost);
    emit timetableChanged(lost);
}

} // namespace quorlin
