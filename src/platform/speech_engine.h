#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace quorlin {

// Text to speech with the call shape of the speech service the tools window was written for,
// done locally by espeak-ng: the login and session parameter texts choose language, voice,
// speed, volume and the sample rate of the 16-bit mono PCM handed out. One thread only.
class SpeechEngine
{
public:
    // 0 when the engine is ready. The parameters ("server_url=…,appid=…") are kept, not needed.
    int QTTSInit(const QString& loginParams);
    // A session for "ent=…,vcn=…,spd=…,vol=…,auf=…"; "" (and *error set) when it cannot start.
    QString QTTSSessionBegin(const QString& params, int* error);
    // Synthesises the text; 0 when accepted.
    int QTTSTextPut(const QString& session, const QString& text, int byteLength,
                    const QString& params);
    // The next piece of audio; *status becomes 2 with the last one.
    QByteArray QTTSAudioGet(const QString& session, int* length, int* status, int* error);
    int QTTSSessionEnd(const QString& session, const QString& hint);
    int QTTSFini();

    // A dialect voice ("vcn") that this engine cannot speak: it reads the text in Mandarin.
    static bool isDialectVoice(const QString& vcn);

    static constexpr int kStatusMore = 1;
    static constexpr int kStatusDone = 2;

private:
    struct Session
    {
        QString voice;   // espeak voice name with variant
        int rate = 175;  // words per minute
        int volume = 50; // 0 … 80
        int sampleRate = 16000;
        QByteArray audio;
        qsizetype delivered = 0;
    };

    bool m_ready = false;
    int m_nativeRate = 0;
    QHash<QString, Session> m_sessions;
    int m_nextSession = 0;
};

} // namespace quorlin
