#pragma once

#include "core/wav_file.h"

#include <QByteArray>
#include <QString>

namespace quorlin {

// The speech choices of the "文字到声音" page, as the service expects them.
struct SpeechChoice
{
    QString ent = QStringLiteral("intp65");
    QString vcn = QStringLiteral("xiaoyan");
    QString spd = QStringLiteral("5");
    QString vol = QStringLiteral("5");
    QString ttp = QStringLiteral("text");
    QString tte = QStringLiteral("GB2312");
    QString bgs = QStringLiteral("0");
    QString codec = QStringLiteral("speex");
    QString level = QStringLiteral("7");
    QString auf = QStringLiteral("audio/L16;rate=16000");
};

QString sessionParams(const SpeechChoice& choice);
QString loginParams(const QString& server, const QString& appId);

// "剩于：N字符" for a text of the service's 2048-byte limit.
QString remainingText(const QString& text);

// The saved file's base name: the first 10 stored bytes of the trimmed text, cut at a character
// boundary, with anything that could leave the folder replaced.
QString speechFileStem(const QString& text);

} // namespace quorlin
