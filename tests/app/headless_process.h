/*
 * Runs the headless program as a child process and collects what it prints, so that tests can wait
 * for a text and then check how the program ended.
 */
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// What a headless run printed and how it ended.
struct HeadlessRun
{
    QString out;
    QString err;
    int status = -1;
};

// The headless program running silently on a home; ended with SIGTERM.
class Headless
{
public:
    explicit Headless(const QTemporaryDir& home)
    {
        auto env = QProcessEnvironment::systemEnvironment();
        // mpv's null output plays in real time without a sound device.
        env.insert("QUORLIN_MPV_OPTIONS", "ao=null");
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(QUORLIN_HEADLESS_BIN), {"--home", home.path()});
    }
    bool waitFor(const QString& text, int ms = 15000)
    {
        // Escaped, so dots and brackets in a path match literally.
        return waitFor(QRegularExpression(QRegularExpression::escape(text)), ms);
    }
    bool waitFor(const QRegularExpression& pattern, int ms = 15000)
    {
        QDeadlineTimer deadline(ms);
        // Searches everything printed so far, so a text that came earlier succeeds at once. The
        // limit is checked between reads of up to 200 ms.
        while (!m_out.contains(pattern) && !deadline.hasExpired()) {
            m_process.waitForReadyRead(200);
            m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        }
        return m_out.contains(pattern);
    }
    ~Headless()
    {
        // Covers tests that return early through an assertion or a skip.
        if (running()) {
            end();
        }
    }
    const QString& out() const { return m_out; }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    HeadlessRun end()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
        // Collects what was printed between the last wait and the exit.
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        // A crash or a kill gives -1.
        const int status =
            m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        return {m_out, QString::fromUtf8(m_process.readAllStandardError()), status};
    }

private:
    QProcess m_process;
    QString m_out;
};
