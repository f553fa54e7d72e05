#include "program_home.h"

#include "core/settings_file.h"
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
    const QString settings = SettingsFile::SettingsPath(dir);
    if (!QFileInfo::exists(settings)) {
        if (WriteResult written = writeFileAtomically(settings, "[SYSTEM]\r\n"); !written.ok()) {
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
