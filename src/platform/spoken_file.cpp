/*
 * Synthesises a whole text in memory and then writes it to disk as a WAV file. Folder and file are
 * made only once the audio is complete, so a failed synthesis creates neither. The engine and its
 * session live for one call, so the early returns need no clean-up.
 */
#include "spoken_file.h"

#include "core/atomic_file.h"
#include "core/log.h"
#include "core/wav_file.h"
#include "speech_engine.h"

#include <QDir>
#include <QFileInfo>

namespace quorlin {

QString renderSpeechFile(const QString& text, const QString& wavPath)
{
    SpeechEngine engine;
    int error = 0;
    if (engine.QTTSInit(QString()) != 0) {
        return QStringLiteral("语音合成无法启动");
    }
    // The rate here must match the one given to wavFile below, or the sound plays at the wrong
    // speed.
    const QString session =
        engine.QTTSSessionBegin(QStringLiteral("vcn=xiaoyan,spd=5,vol=10,auf=audio/L16;rate=16000"),
                                &error);
    if (session.isEmpty() || engine.QTTSTextPut(session, text, 0, QString()) != 0) {
        return QStringLiteral("语音合成失败");
    }
    QByteArray audio;
    int status = 0;
    while (status != SpeechEngine::kStatusDone) {
        int length = 0;
        audio += engine.QTTSAudioGet(session, &length, &status, &error);
        if (error != 0) {
            return QStringLiteral("语音合成失败");
        }
    }
    engine.QTTSSessionEnd(session, QString());
    // QTTSTextPut can return 0 and still leave no audio, for instance when resampling failed.
    if (audio.isEmpty()) {
        return QStringLiteral("语音合成没有声音");
    }
    if (!QDir().mkpath(QFileInfo(wavPath).absolutePath())) {
        return QStringLiteral("无法创建文件夹 %1").arg(QFileInfo(wavPath).absolutePath());
    }
    if (const WriteResult written = writeFileAtomically(wavPath, wavFile(audio, 16000));
        !written.ok()) {
        return written.error;
    }
    qCInfo(logPlatform, "Spoke %lld characters into %s", qlonglong(text.size()),
           qUtf8Printable(wavPath));
    return {};
}

} // namespace quorlin
