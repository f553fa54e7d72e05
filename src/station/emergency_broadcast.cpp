/*
 * Puts the alarm on the engine at once and adds the spoken text when a worker has rendered it. One
 * start() may therefore reach the engine twice: first with the alarm alone, then with the alarm
 * and the WAV. Both start() and stop() move m_starts, and a finished rendering is played only if
 * the number it took still stands.
 */
#include "emergency_broadcast.h"

#include "core/alarm_tone.h"
#include "core/log.h"
#include "core/spoken_notice.h"
#include "schedule/engine.h"
#include "school_sound.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace quorlin {
EmergencyBroadcast::EmergencyBroadcast(QString programDir, Engine& engine, QObject* parent)
    : QObject(parent), m_programDir(std::move(programDir)), m_engine(engine)
{
}

QString EmergencyBroadcast::alarm() const
{
    return schoolSound(m_programDir, QStringLiteral("紧急警报"), &alarmToneWav);
}

QString EmergencyBroadcast::start(const EmergencySound& sound, const QString& by)
{
    // The refusals come before the count moves, so a refused request leaves a running emergency
    // and its pending text as they were.
    if (sound.text.size() > kSpokenTextLimit) {
        return QStringLiteral("紧急广播的文字不能超过 %1 个字").arg(kSpokenTextLimit);
    }
    QString file = sound.file;
    if (!file.isEmpty() && !QFileInfo(file).isFile()) {
        return QStringLiteral("找不到警报声音文件：") + file;
    }
    if (file.isEmpty()) {
        file = alarm();
    }
    const quint64 start = ++m_starts;
    m_engine.startEmergency({file}, by); // at once: the text follows when it has been spoken
    const QString text = sound.text.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    if (!m_render) {
        emit notice(QStringLiteral("无法朗读紧急广播的文字：没有语音合成"));
        return {};
    }
    // The name comes from the text, so the same words find their WAV again; 16 hex digits keep 64
    // bits of the hash.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    const QString wav =
        QDir(spokenFolder(m_programDir)).filePath(QStringLiteral("紧急广播-%1.wav").arg(hash));
    auto* speaking = new QFutureWatcher<QString>(this);
    connect(speaking, &QFutureWatcher<QString>::finished, this,
            [this, speaking, start, file, wav, by] {
                speaking->deleteLater();
                // Say start A took 1 and start B took 2: when A's text is ready, 1 no longer
                // matches and B plays on.
                if (start != m_starts || !m_engine.emergency()) {
                    return; // replaced or stopped meanwhile
                }
                if (const QString error = speaking->result(); !error.isEmpty()) {
                    qCWarning(logCore).noquote() << "The emergency text cannot be spoken:" << error;
                    emit notice(QStringLiteral("无法朗读紧急广播的文字：") + error);
                    return;
                }
                m_engine.startEmergency({file, wav}, by);
            });
    // The worker gets copies and does not touch this object; an empty result means the WAV can be
    // played.
    speaking->setFuture(QtConcurrent::run(
        [render = m_render, text, wav] { return QFileInfo(wav).isFile() ? QString() : render(text, wav); }));
    return {};
}

void EmergencyBroadcast::stop(const QString& by)
{
    ++m_starts;
    m_engine.stopEmergency(by);
}

} // namespace quorlin
