/*
 * Runs pactl as a child process and turns its JSON list into audio devices. sources() collects the
 * output under a time limit and a size limit, and passes it to parseSoundSources only after the
 * process has ended with exit code 0; otherwise it logs a warning and returns an empty list. The
 * parser keeps no state and needs no process.
 */
#include "sound_sources.h"

#include "core/log.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace quorlin {
namespace {

constexpr int kMaxDescription = 200;
constexpr qsizetype kMaxOutputBytes = 1 << 20; // a source's entry is a few kilobytes
constexpr int kTimeoutMs = 3000;

} // namespace

QList<AudioDevice> parseSoundSources(const QByteArray& json)
{
    QList<AudioDevice> sources;
    // Text that is not a JSON array yields an empty array here, so broken output ends as an empty
    // list.
    for (const QJsonValue& entry : QJsonDocument::fromJson(json).array()) {
        // Counts the entries kept, not those read: skipped ones do not use up the limit.
        if (sources.size() == kMaxSoundSources) {
            break;
        }
        const QString name = entry[QLatin1String("name")].toString();
        if (name.isEmpty() || name.size() > kMaxSourceName) {
            continue;
        }
        const QString description = entry[QLatin1String("description")].toString();
        sources.append({name, description.isEmpty() ? name : description.left(kMaxDescription)});
    }
    return sources;
}

QList<AudioDevice> PactlSoundSources::sources()
{
    QProcess pactl;
    // Numbers in the C locale's way, or a locale's decimal comma would break the JSON.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    pactl.setProcessEnvironment(environment);
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("--format=json"), QStringLiteral("list"), QStringLiteral("sources")},
                QIODevice::ReadOnly);
    const QDeadlineTimer deadline(kTimeoutMs);
    QByteArray out;
    while (pactl.state() != QProcess::NotRunning && !deadline.hasExpired() &&
           out.size() <= kMaxOutputBytes) {
        // Returns on new output, at the process's end or at the deadline; the loop's conditions
        // then decide whether to go on.
        pactl.waitForReadyRead(int(deadline.remainingTime()));
        out += pactl.readAllStandardOutput();
    }
    out += pactl.readAllStandardOutput();
    if (pactl.state() != QProcess::NotRunning) {
        pactl.kill();
        pactl.waitForFinished(500);
        qCWarning(logPlatform) << "pactl gave no list of sound sources in time or in bounds";
        return {};
    }
    // A process that wrote too much may already have ended, so the size is checked here as well.
    if (pactl.error() == QProcess::FailedToStart || pactl.exitCode() != 0 ||
        out.size() > kMaxOutputBytes) {
        qCWarning(logPlatform).noquote()
            << "cannot list the sound server's sources:"
            << (pactl.error() == QProcess::FailedToStart
                    ? pactl.errorString()
                    : QString::fromUtf8(pactl.readAllStandardError().left(300)).trimmed());
        return {};
    }
    return parseSoundSources(out);
}

} // namespace quorlin
