#include "converter.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace quorlin {
namespace {

constexpr int kAtOnce = 2; // one per core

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
    return input.left(input.size() - 3) + QStringLiteral("MP3");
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
    while (m_running < kAtOnce && !m_queue.isEmpty()) {
        const auto [id, input] = m_queue.takeFirst();
        const auto program = locate();
        const QString output = outputPath(input);
        if (!program) {
            emit converted(id, false, QStringLiteral("找不到 ffmpeg"));
            continue;
        }
        auto* process = new QProcess(this);
        ++m_running;
        connect(process, &QProcess::finished, this,
                [this, process, id, output](int code, QProcess::ExitStatus status) {
                    process->deleteLater();
                    --m_running;
                    const bool ok =
                        status == QProcess::NormalExit && code == 0 && QFileInfo(output).isFile();
                    emit converted(id, ok, ok ? QString() : lastLine(process->readAll()));
                    startNext();
                });
        connect(process, &QProcess::errorOccurred, this,
                [this, process, id](QProcess::ProcessError e) {
                    if (e == QProcess::FailedToStart) {
                        process->deleteLater();
                        --m_running;
                        emit converted(id, false, process->errorString());
                        startNext();
                    }
                });
        process->setProcessChannelMode(QProcess::MergedChannels);
        // The output's name does not always end in ".mp3" (a.flac becomes a.fMP3), so the format
        // is named rather than guessed from it.
        process->start(*program, {QStringLiteral("-y"), QStringLiteral("-loglevel"),
                                  QStringLiteral("error"), QStringLiteral("-i"), input,
                                  QStringLiteral("-f"), QStringLiteral("mp3"), output});
    }
}

} // namespace quorlin
