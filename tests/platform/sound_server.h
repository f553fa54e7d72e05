/*
 * Starts a PulseAudio daemon for tests whose outputs have to vanish and come back, and questions
 * it through pactl. The constructor changes the environment of the process before it starts the
 * daemon, so create the object before any audio client of the test. If the programs are not
 * installed or the daemon does not answer, running() stays false and the caller can skip its test.
 */
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

// A private PulseAudio sound server with null sinks, living in a temporary folder: this process
// (and every mpv instance it makes) talks to it and to nothing else.
class SoundServer
{
public:
    explicit SoundServer(const QStringList& sinks)
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
            QStandardPaths::findExecutable("pactl").isEmpty()) {
            return;
        }
        const QString folder = m_dir.path();
        // Child processes inherit these variables, so the daemon and pactl keep to the temporary
        // folder.
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH"}) {
            qputenv(name, folder.toUtf8());
        }
        qputenv("PULSE_SERVER", ("unix:" + folder + "/native").toUtf8());
        // With -n the default start-up script is not loaded, which leaves only the modules named
        // by -L. The idle time of -1 keeps the daemon alive without clients.
        QStringList args{"-n", "--daemonize=yes", "--exit-idle-time=-1", "--disallow-exit",
                         "--log-target=file:" + folder + "/pulse.log", "-L",
                         "module-native-protocol-unix auth-anonymous=1 socket=" + folder + "/native"};
        for (const QString& sink : sinks) {
            args << "-L" << "module-null-sink sink_name=" + sink;
        }
        if (QProcess::execute("pulseaudio", args) != 0) {
            return;
        }
        // The daemon may need a moment before it answers, so it is asked up to 50 times, 100 ms
        // apart.
        for (int i = 0; i < 50 && !m_running; ++i) {
            m_running = pactl({"info"}).has_value();
            QThread::msleep(100);
        }
    }
    ~SoundServer()
    {
        // Runs before m_dir is destroyed, so the folder with the socket still exists.
        if (m_running) {
            QProcess::execute("pulseaudio", {"--kill"});
        }
    }
    bool running() const { return m_running; }

    std::optional<QString> pactl(const QStringList& args) const
    {
        QProcess p;
        p.start("pactl", args);
        // A program that cannot be started also ends here, since waitForFinished() then returns
        // false.
        if (!p.waitForFinished(5000) || p.exitCode() != 0) {
            return std::nullopt;
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Unplugs an output, as pulling out a USB sound card does.
    bool removeSink(const QString& name) const
    {
        const QString modules = pactl({"list", "short", "modules"}).value_or(QString());
        for (const QString& line : modules.split('\n', Qt::SkipEmptyParts)) {
            // Matches text, so "usb" would also find a sink named "usb2"; keep one sink name from
            // beginning with another. Column 0 is the module index that unload-module takes.
            if (line.contains("sink_name=" + name)) {
                return pactl({"unload-module", line.section('\t', 0, 0)}).has_value();
            }
        }
        return false;
    }
    bool addSink(const QString& name) const
    {
        return pactl({"load-module", "module-null-sink", "sink_name=" + name}).has_value();
    }
    // The sinks now playing something, by name.
    QStringList playingSinks() const
    {
        QStringList names;
        const QString sinks = pactl({"list", "short", "sinks"}).value_or(QString());
        const QString inputs = pactl({"list", "short", "sink-inputs"}).value_or(QString());
        for (const QString& input : inputs.split('\n', Qt::SkipEmptyParts)) {
            // Column 1 of a stream is the index of its sink, which is looked up in column 0 of the
            // sink list to get the name.
            const QString sink = input.section('\t', 1, 1);
            for (const QString& line : sinks.split('\n', Qt::SkipEmptyParts)) {
                if (line.section('\t', 0, 0) == sink) {
                    names.append(line.section('\t', 1, 1));
                }
            }
        }
        return names;
    }

private:
    QTemporaryDir m_dir;
    bool m_running = false;
};
