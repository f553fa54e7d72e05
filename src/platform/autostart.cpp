#include "autostart.h"

#include "core/atomic_file.h"
#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace quorlin {
namespace {

// An argument of a desktop entry's Exec key, quoted as the desktop-entry format asks.
QString quoted(QString argument)
{
    for (const char* special : {"\\", "\"", "`", "$"}) {
        argument.replace(QString::fromLatin1(special), u'\\' + QString::fromLatin1(special));
    }
    // The entry file's own escaping doubles every backslash once more.
    return u'"' + argument.replace(u'\\', QStringLiteral("\\\\")) + u'"';
}

} // namespace

QString XdgAutostart::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/Quorlin.desktop");
}

bool XdgAutostart::enable(const QString& program, const QString& programDir)
{
    const QString path = entryPath();
    // A folder that cannot be made fails the write below, which gives the system's reason.
    QDir().mkpath(QFileInfo(path).path());
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quorlin\n"
                                         "Comment=School bell player\n"
                                         "Exec=%1 --home %2\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(quoted(program), quoted(programDir));
    const WriteResult written = writeFileAtomically(path, entry.toUtf8());
    if (!written.ok()) {
        qCWarning(logPlatform).noquote() << "cannot enable autostart:" << written.error;
    }
    return written.ok();
}

void XdgAutostart::disable()
{
    QFile entry(entryPath());
    if (!entry.remove() && entry.exists()) {
        qCWarning(logPlatform).noquote() << QStringLiteral("cannot disable autostart: %1: %2")
                                                .arg(entry.fileName(), entry.errorString());
    }
}

} // namespace quorlin
