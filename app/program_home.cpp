#include "program_home.h"

#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "core/timetable_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorlin {

QString chooseProgramHome(const QString& option, const QString& environment,
                          const QString& executableDir, const QString& userDir)
{
    for (const QString& named : {option, environment}) {
        if (!named.isEmpty()) {
            return QDir::cleanPath(QDir(named).absolutePath());
        }
    }
    const QFileInfo exe(executableDir);
    if (exe.isDir() && exe.isWritable() &&
        QFileInfo(SettingsFile::SettingsPath(executableDir)).isFile()) {
        return QDir::cleanPath(exe.absoluteFilePath());
    }
    return QDir::cleanPath(userDir);
}

QString userProgramHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quorlin");
}

WriteResult prepareUserHome(const QString& dir)
{
    if (!QDir().mkpath(dir)) {
        return {QStringLiteral("无法创建程序目录 %1").arg(dir)};
    }
    if (!QFileInfo::exists(SettingsFile::SettingsPath(dir))) {
        // Closing the window then leaves the program in the tray: the day's bells go on. No
        // pre-bell signal until one is chosen (an absent lead would read as a signal at 0 s).
        if (WriteResult written =
                SettingsFile(dir).write({{keys::ToTray, u"1"}, {keys::SignalTime, u"0"}});
            !written.ok()) {
            return written;
        }
    }
    const QString timetable = *TimetablePath(dir, QStringLiteral("春季作息表"));
    if (!QFileInfo::exists(timetable)) {
        return writeFileAtomically(timetable, QByteArray());
    }
    return {};
}

} // namespace quorlin
