/*
 * Pure helpers that turn the page's choices and text into engine parameters, WAV bytes, a counter
 * label and a file name.
 */
#include "speech_text.h"

#include "core/gbk_text.h"

namespace quorlin {

QString sessionParams(const SpeechChoice& c)
{
    // speex with level 7 becomes speex;7, while raw stands alone.
    const QString aue = c.codec == u"raw" ? c.codec : c.codec + u';' + c.level;
    // Filling all places in one call keeps a percent sign inside a value from being taken for a
    // placeholder.
    return QStringLiteral("ssm=1,ent=%1,vcn=%2,spd=%3,vol=%4,ttp=%5,tte=%6,bgs=%7,aue=%8,auf=%9")
        .arg(c.ent, c.vcn, c.spd, c.vol, c.ttp, c.tte, c.bgs, aue, c.auf);
}

QString loginParams(const QString& server, const QString& appId)
{
    return QStringLiteral("server_url=%1:80/index.htm,appid=%2,timeout=10000,coding_libs=speex.dll,"
                          "max_text_size=2048")
        .arg(server, appId);
}

QByteArray wavFile(const QByteArray& audio, int sampleRate)
{
    QByteArray wav;
    // WAV numbers are little-endian: 16000 is written as 80 3e 00 00.
    const auto le32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) {
            wav.append(char((v >> (8 * i)) & 0xff));
        }
    };
    const auto le16 = [&](quint16 v) { wav.append(char(v & 0xff)).append(char(v >> 8)); };
    wav.append("RIFF");
    // The size excludes the first 8 of the 44 header bytes, hence 36.
    le32(quint32(audio.size()) + 36);
    wav.append("WAVEfmt ");
    le32(16);
    le16(1);
    le16(1);
    le32(quint32(sampleRate));
    le32(quint32(sampleRate) * 2);
    le16(2);
    le16(16);
    wav.append("data");
    le32(quint32(audio.size()));
    return wav + audio;
}

QString remainingText(const QString& text)
{
    // Counts stored bytes: 你好 takes 4 and leaves 2044; longer texts go negative.
    return QStringLiteral("剩于：%1字符").arg(2048 - gbkByteLength(text));
}

QString speechFileStem(const QString& text)
{
    QString stem = cutToGbkBytes(text.trimmed(), 10);
    for (QChar& c : stem) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c == u':') {
            c = u'_';
        }
    }
    if (stem.startsWith(u'.')) {
        stem[0] = u'_';
    }
    return stem;
}

} // namespace quorlin
