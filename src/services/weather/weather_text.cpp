/*
 * Decodes a weather page, cuts the weather text out of it and judges that text by the words it
 * contains. The functions keep no state between calls: decodePage feeds weatherTextOfPage, whose
 * result goes to ClassifyWeather or weatherPermits.
 */
#include "weather_text.h"

#include "core/gbk_text.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace quorlin {
namespace {

QByteArray charsetIn(const QRegularExpression& pattern, const QByteArray& text)
{
    // Latin-1 maps each byte to one character, so the pattern can search a page whose encoding is
    // not yet known.
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toLatin1().toLower() : QByteArray();
}

bool isGbkFamily(const QByteArray& charset)
{
    static const QByteArray names[] = {"gbk",   "gb2312",      "gb18030", "x-gbk",
                                       "cp936", "windows-936", "euc-cn"};
    // Names are compared exactly, so `charset` must be in lower case, as charsetIn returns it.
    return std::find(std::begin(names), std::end(names), charset) != std::end(names);
}

} // namespace

QByteArray pageCharset(const QByteArray& contentType, const QByteArray& body)
{
    static const QRegularExpression header(
        QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Both <meta charset="utf-8"> and <meta http-equiv=… content="text/html; charset=utf-8">.
    static const QRegularExpression meta(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QByteArray named = charsetIn(header, contentType);
    // The header outranks the page's own tag, which is looked for only when the header names
    // nothing.
    return named.isEmpty() ? charsetIn(meta, body.left(4096)) : named;
}

QString decodePage(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray charset = pageCharset(contentType, body);
    if (charset.isEmpty() || isGbkFamily(charset)) {
        return decodeStored(body).text;
    }
    QStringDecoder decoder(charset.constData());
    // A charset name Qt does not know falls back to the same decoding as a page that names none.
    if (!decoder.isValid()) {
        return decodeStored(body).text;
    }
    return decoder.decode(body);
}

std::optional<QString> weatherTextOfPage(const QString& page, bool wholePage)
{
    const qsizetype marker = page.indexOf(QStringLiteral("</span><b>"), 0, Qt::CaseInsensitive);
    if (marker < 0) {
        return std::nullopt;
    }
    const qsizetype end = page.indexOf(QStringLiteral("</b>"), marker, Qt::CaseInsensitive);
    if (end < 0) {
        // An empty text still counts as weather found, and weatherPermits accepts it; nullopt
        // counts as a failed refresh.
        return wholePage ? std::optional<QString>(QString()) : std::nullopt;
    }
    // The marker is 10 characters long: found at 20 with "</b>" at 32, it leaves the two
    // characters from 30.
    return page.mid(marker + 10, end - marker - 10);
}

QString ClassifyWeather(const QString& weather)
{
    // The first word found wins, so order matters: "雷阵雨" must precede "阵雨", which it contains.
    // "多云转晴" gives "多云", "小雨转晴" gives "晴", and a plain "晴" gives no class.
    static const std::pair<const char16_t*, const char16_t*> classes[] = {
        {u"多云", u"多云"},     {u"转晴", u"晴"},   {u"雷阵雨", u"雷阵雨"}, {u"阵雨", u"阵雨"},
        {u"小雨", u"小雨"},     {u"中雨", u"中雨"}, {u"大雨", u"大雨"},     {u"暴雨", u"暴雨"},
        {u"小雪", u"小雪"},     {u"中雪", u"中雪"}, {u"大雪", u"大雪"},     {u"暴雪", u"暴雪"},
        {u"雨加雪", u"雨加雪"},
    };
    for (const auto& [word, cls] : classes) {
        if (weather.contains(QStringView(word))) {
            return QString::fromUtf16(cls);
        }
    }
    return {};
}

bool weatherPermits(const QString& weather, const WeatherWords& forbidden)
{
    // Stored order of the boxes: 雨, 雪, 阴, 云, 晴.
    static const char16_t* words[] = {u"雨", u"雪", u"阴", u"云", u"晴"};
    // Box i belongs to words[i], so WeatherWords may hold at most five entries, in this order.
    // "小雨转晴" is refused when either 雨 or 晴 is ticked.
    for (std::size_t i = 0; i < forbidden.size(); ++i) {
        if (forbidden[i] && weather.contains(QStringView(words[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace quorlin
