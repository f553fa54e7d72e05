/*
 * Finds a sound by name, or makes it when there is none, trying the places in a fixed order and
 * returning the first that serves. made() runs only when the search found nothing, and the WAV it
 * writes into the folder is found by the next call.
 */
#include "school_sound.h"

#include "core/atomic_file.h"
#include "core/log.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorlin {

QString schoolSound(const QString& programDir, const QString& name,
                    const std::function<QByteArray()>& made)
{
    const QDir bells(QDir(programDir).filePath(QStringLiteral("铃声")));
    for (const QString& file : {name + QStringLiteral(".mp3"), name + QStringLiteral(".wav")}) {
        if (QFileInfo(bells.filePath(file)).isFile()) {
            return bells.filePath(file);
        }
    }
    const QString installed = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation,
        QStringLiteral("quorlin/demo/铃声/") + name + QStringLiteral(".mp3"));
    if (!installed.isEmpty()) {
        return installed;
    }
    const QString written = bells.filePath(name + QStringLiteral(".wav"));
    if (QDir().mkpath(bells.path()) && writeFileAtomically(written, made()).ok()) {
        return written;
    }
    // The temporary folder is not among the places searched, so this file is written again at each
    // call that gets here.
    const QString spare = QDir::temp().filePath(QStringLiteral("quorlin-%1.wav").arg(name));
    qCWarning(logCore, "Cannot write %s into %s; using %s", qUtf8Printable(name),
              qUtf8Printable(bells.path()), qUtf8Printable(spare));
    writeFileAtomically(spare, made());
    return spare;
}

} // namespace quorlin
