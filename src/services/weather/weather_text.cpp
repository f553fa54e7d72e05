#include "weather_text.h"

namespace quorlin {

std::optional<QString> weatherTextOfPage(const QString& page)
{
    const qsizetype marker = page.indexOf(QStringLiteral("</span><b>"), 0, Qt::CaseInsensitive);
    if (marker < 0) {
        return std::nullopt;
    }
    const qsizetype end = page.indexOf(QStringLiteral("</b>"), marker, Qt::CaseInsensitive);
    if (end < 0) {
        return QString();
    }
    return page.mid(marker + 10, end - marker - 10);
}

QString ClassifyWeather(const QString& weather)
{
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
    for (std::size_t i = 0; i < forbidden.size(); ++i) {
        if (forbidden[i] && weather.contains(QStringView(words[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace quorlin
