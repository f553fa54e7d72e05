#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace quorlin {

class Engine;

// What the emergency broadcast plays: the file named, else the school's alarm; with a text, the
// alarm and then the text spoken, again and again.
struct EmergencySound
{
    QString file;
    QString text;
};

// Speaks a text into a WAV file; returns why it could not, "" when done. Runs on a worker.
using SpeechRenderer = std::function<QString(const QString& text, const QString& wavPath)>;

// Starts and stops the engine's emergency broadcast from whichever place asks (the window, the
// office page, the command line): it finds the sound, and speaks a text off the engine's
// thread, the alarm sounding meanwhile. UI thread only.
class EmergencyBroadcast : public QObject
{
    Q_OBJECT

public:
    EmergencyBroadcast(QString programDir, Engine& engine, QObject* parent = nullptr);

    void setSpeech(SpeechRenderer render) { m_render = std::move(render); }
    // Starts it, or plays the new sound when it is on; returns why not, in the user's words
    // ("" when it started).
    QString start(const EmergencySound& sound, const QString& by);
    void stop(const QString& by);

    // The alarm played when none is named: the program directory's 铃声/紧急警报 (.mp3 or
    // .wav), the one installed with the program, else a siren written there.
    QString alarm() const;

signals:
    // Something went wrong the caretaker should know (the text could not be spoken).
    void notice(const QString& text);

private:
    QString m_programDir;
    Engine& m_engine;
    SpeechRenderer m_render;
    quint64 m_starts = 0; // a text spoken late for an emergency since replaced is not played
};

} // namespace quorlin
