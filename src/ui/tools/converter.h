#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class QProcess;

namespace quorlin {

// Converting files to MP3 with the ffmpeg program: found in the program directory's
// "文本转音乐" folder, the program directory, or on PATH; run with an argument list (never a
// shell), at most two at a time. The output is written under a temporary name and takes its
// own only when the conversion succeeded, so a failure leaves no broken file (nor harms an
// older one of that name).
class Converter : public QObject
{
    Q_OBJECT

public:
    Converter(QString programDir, QObject* parent = nullptr);

    std::optional<QString> locate() const;
    // The input path with its extension (if any) replaced by ".MP3", so the editor and folder
    // tasks pick it up; "(转换)" goes before it when that would be the input itself.
    static QString outputPath(const QString& input);

    // Queues a conversion; the id it returns comes back with the result.
    int convert(const QString& input);
    int running() const { return m_running; }

signals:
    // error: on failure, ffmpeg's last error line (or why it could not run).
    void converted(int id, bool ok, const QString& error);

private:
    void startNext();

    QString m_programDir;
    QList<std::pair<int, QString>> m_queue;
    int m_running = 0;
    int m_nextId = 0;
};

} // namespace quorlin
