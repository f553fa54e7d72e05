#pragma once

#include "emergency_broadcast.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace quorlin {

struct Task;

// Speaks the timetable's notices ahead of their second, off the engine's thread: every one not
// yet spoken when a table is loaded or saved, and again when its bell is made ready, so it
// starts on its second like a bell. A notice that cannot be spoken is told.
class SpokenNotices : public QObject
{
    Q_OBJECT

public:
    SpokenNotices(QString programDir, QObject* parent = nullptr);

    void setSpeech(SpeechRenderer render) { m_render = std::move(render); }
    // Speaks the task's notices that need it.
    void speakAhead(const Task& task);

signals:
    void notice(const QString& text);

private:
    QString m_programDir;
    SpeechRenderer m_render;
    QSet<QString> m_speaking; // files being spoken now
};

} // namespace quorlin
