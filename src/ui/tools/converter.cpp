/*
 * Runs ffmpeg as child processes from a first-in, first-out queue. convert() adds a job and calls
 * startNext(), which fills the free places; each process that ends frees its place and calls
 * startNext() again, so the queue drains without a timer or thread. Results come through
 * converted() with the id that convert() gave out, and m_running must go down exactly once for
 * each process created.
 */
#include "converter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace quorlin {
namespace {

constexpr int kAtOnce = 2; // one per core

// Searches from the end for a line that is not blank and trims it, which also removes the carriage
// return of Windows line ends. Output with no such line gives an empty string.
QString lastLine(const QByteArray& output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(u'\n', Qt::SkipEmptyParts);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (!line->trimmed().isEmpty()) {
            return line->trimmed();
        }
    }
    return {};
}

} // namespace

Converter::Converter(QString programDir, QObject* parent)
    : QObject(parent), m_programDir(std::move(programDir))
{
}

std::optional<QString> Converter::locate() const
{
    // The first executable wins, so a copy in the program directory goes before one on PATH.
    // Nothing is cached: startNext() asks again for each job.
    for (const QString& candidate : {m_programDir + QStringLiteral("/文本转音乐/ffmpeg"),
                                     m_programDir + QStringLiteral("/ffmpeg")}) {
        if (QFileInfo(candidate).isExecutable()) {
            return candidate;
        }
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return onPath.isEmpty() ? std::nullopt : std::optional<QString>(onPath);
}

QString Converter::outputPath(const QString& input)
{
    const QFileInfo file(input);
    // Only the last extension goes: "/m/a.b.wav" gives "/m/a.b.MP3", and "/m/song" gives
    // "/m/song.MP3". For "/m/a.MP3" the result would equal the input, so it becomes
    // "/m/a(转换).MP3".
    const QString stem = file.path() + u'/' +
                         (file.suffix().isEmpty() ? file.fileName() : file.completeBaseName());
    const QString output = stem + QStringLiteral(".MP3");
    return output == input ? stem + QStringLiteral("(转换).MP3") : output;
}

int Converter::convert(const QString& input)
{
    const int id = ++m_nextId;
    m_queue.append({id, input});
    startNext();
    return id;
}

void Converter::startNext()
{
    // With five jobs queued, two start now and each one that ends lets the next in.
    while (m_running < kAtOnce && !m_queue.isEmpty()) {
        const auto [id, input] = m_queue.takeFirst();
        const auto program = locate();
        const QString output = outputPath(input);
        const QString partial = output + QStringLiteral(".part");
        if (!program) {
            emit converted(id, false, QStringLiteral("找不到 ffmpeg"));
            // No place was taken, so the loop goes on and reports the remaining jobs as well.
            continue;
        }
        auto* process = new QProcess(this);
        ++m_running;
        connect(process, &QProcess::finished, this,
                [this, process, id, output, partial](int code, QProcess::ExitStatus status) {
                    // The process is the sender of this signal and may not be deleted at once; its
                    // output can still be read below, as the deletion waits for the event loop.
                    process->deleteLater();
                    --m_running;
                    QString error = status == QProcess::NormalExit && code == 0
                                        ? QString()
                                        : lastLine(process->readAll());
                    // An older result is removed first because QFile::rename() does not overwrite
                    // an existing file.
                    if (error.isEmpty() && (QFile::exists(output) && !QFile::remove(output))) {
                        error = QStringLiteral("无法替换 ") + output;
                    } else if (error.isEmpty() && !QFile::rename(partial, output)) {
                        error = QStringLiteral("无法写入 ") + output;
                    }
                    // After a successful rename nothing is left under this name; otherwise it
                    // clears the unfinished output.
                    QFile::remove(partial);
                    emit converted(id, error.isEmpty(), error);
                    startNext();
                });
        connect(process, &QProcess::errorOccurred, this,
                [this, process, id, partial](QProcess::ProcessError e) {
                    // A process that fails to start never emits finished, so its place is freed
                    // here. Other errors, such as a crash, are followed by finished; handling them
                    // here too would lower m_running twice.
                    if (e == QProcess::FailedToStart) {
                        process->deleteLater();
                        --m_running;
                        QFile::remove(partial);
                        emit converted(id, false, process->errorString());
                        startNext();
                    }
                });
        // ffmpeg writes its messages to stderr; merged, they reach readAll() above. "-loglevel
        // error" keeps the rest out, so that the last line is an error, and "-y" overwrites a
        // leftover ".part" without asking.
        process->setProcessChannelMode(QProcess::MergedChannels);
        // The file being written ends in ".part", so the format is named rather than guessed.
        process->start(*program, {QStringLiteral("-y"), QStringLiteral("-loglevel"),
                                  QStringLiteral("error"), QStringLiteral("-i"), input,
                                  QStringLiteral("-f"), QStringLiteral("mp3"), partial});
    }
}

} // namespace quorlin
