#include "log.h"

#include "log_file.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>
#include <memory>

namespace quorlin {

Q_LOGGING_CATEGORY(logCore, "quorlin.core")
Q_LOGGING_CATEGORY(logSchedule, "quorlin.schedule")
Q_LOGGING_CATEGORY(logPlayer, "quorlin.player")
Q_LOGGING_CATEGORY(logPlatform, "quorlin.platform")
Q_LOGGING_CATEGORY(logServices, "quorlin.services")
Q_LOGGING_CATEGORY(logUi, "quorlin.ui")

namespace {

// Where the lines go. mpv and Qt's worker threads log too, hence the lock.
struct LogSink
{
    QMutex mutex;
    std::unique_ptr<LogFile> file; // null when lines go to stderr only
    bool alsoToStderr = false;
    bool stderrIsJournal = false;
};

Q_GLOBAL_STATIC(LogSink, s_sink)

// Set while this thread writes a line: a warning Qt gives from inside the writing goes to
// stderr rather than waiting for the lock this thread already holds.
thread_local bool t_writing = false;

// A level's word in the log's lines, and the syslog priority systemd's journal reads from a
// line's start (and strips).
struct Level
{
    const char* word;
    const char* journal;
};

Level levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return {"debug", "<7>"};
    case QtInfoMsg:
        return {"info", "<6>"};
    case QtWarningMsg:
        return {"warning", "<4>"};
    case QtCriticalMsg:
        return {"critical", "<3>"};
    case QtFatalMsg:
        return {"fatal", "<2>"};
    }
    return {"unknown", "<6>"};
}

QByteArray logLine(const QDateTime& at, QtMsgType type, const char* category, QString message)
{
    message.replace(u'\n', u' '); // one message, one line
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8() + '\t' +
           levelOf(type).word + '\t' + (category ? category : "default") + '\t' + message.toUtf8() +
           '\n';
}

// systemd names the stream it connected to stderr, "device:inode", in JOURNAL_STREAM.
bool stderrIsJournal()
{
    const QList<QByteArray> stream = qgetenv("JOURNAL_STREAM").split(':');
    struct stat target{};
    return stream.size() == 2 && fstat(STDERR_FILENO, &target) == 0 &&
           stream[0].toULongLong() == target.st_dev && stream[1].toULongLong() == target.st_ino;
}

void writeToStderr(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

// With the lock held: from now on the lines go to stderr only, and stderr is told why once.
void dropFile(LogSink& sink)
{
    writeToStderr("quorlin: cannot write the log (" + sink.file->errorString().toUtf8() +
                  "), logging to stderr only\n");
    sink.file.reset();
}

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray line = logLine(now, type, context.category, message);
    LogSink* sink = s_sink(); // null once the program's statics are gone
    if (!sink || t_writing) {
        writeToStderr(line);
        return;
    }
    t_writing = true;
    {
        const QMutexLocker lock(&sink->mutex);
        if (sink->file && !sink->file->append(now.date(), line)) {
            dropFile(*sink);
        }
        if (!sink->file || sink->alsoToStderr) {
            writeToStderr(sink->stderrIsJournal ? levelOf(type).journal + line : line);
        }
    }
    t_writing = false;
}

} // namespace

void installLogging(const QString& programDir, bool alsoToStderr)
{
    {
        const QMutexLocker lock(&s_sink->mutex);
        s_sink->alsoToStderr = alsoToStderr;
        s_sink->stderrIsJournal = stderrIsJournal();
        s_sink->file = std::make_unique<LogFile>(QDir(programDir).filePath(QStringLiteral("日志")));
        if (!s_sink->file->open(QDate::currentDate())) {
            dropFile(*s_sink);
        }
    }
    qInstallMessageHandler(writeLine);
}

} // namespace quorlin
