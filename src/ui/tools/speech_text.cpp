/*
 * Builds the parameter strings for the speech service, the label of the room left for text, and a
 * file name stem taken from the text.
 */
#include "speech_text.h"

#include "core/gbk_text.h"

namespace quorlin {

QString sessionParams(const SpeechChoice& c)
{
    // Raw sound has no level; the defaults give "speex;7".
    const QString aue = c.codec == u"raw" ? c.codec : c.codec + u';' + c.level;
    return QStringLiteral("ssm=1,ent=%1,vcn=%2,spd=%3,vol=%4,ttp=%5,tte=%6,bgs=%7,aue=%8,auf=%9")
        .arg(c.ent, c.vcn, c.spd, c.vol, c.ttp, c.tte, c.bgs, aue, c.auf);
}

QString loginParams(const QString& server, const QString& appId)
{
    return QStringLiteral("server_url=%1:80/index.htm,appid=%2,timeout=10000,coding_libs=speex.dll,"
                          "max_text_size=2048")
        .arg(server, appId);
}

QString remainingText(const QString& text)
{
    // Counted in stored bytes: two Chinese characters leave 2044, and a text over the limit gives
    // a negative number.
    return QStringLiteral("剩于：%1字符").arg(2048 - gbkByteLength(text));
}

QString speechFileStem(const QString& text)
{
    // Ten bytes hold five Chinese characters.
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
