#pragma once

#include "core/settings_values.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorlin {

// The weather text of a weather page: what follows the first "</span><b>" up to the "</b>" after
// it (letter case ignored); "" when no "</b>" follows; nullopt when the marker is missing. A page
// that was cut short (at the size limit or the deadline) has no weather unless its "</b>" was
// read, so a half-read "小雨" never passes for an empty forecast.
std::optional<QString> weatherTextOfPage(const QString& page, bool wholePage = true);

// The charset a page names, in lower case: its Content-Type header's, else the one of a
// <meta charset> or <meta http-equiv="Content-Type"> in its first 4 KB; "" when neither says.
QByteArray pageCharset(const QByteArray& contentType, const QByteArray& body);

// The page as text, in the charset it names; GBK when it names none or one that is unknown.
QString decodePage(const QByteArray& body, const QByteArray& contentType);

// The class of a weather text, for its fallback picture ("" when none fits).
QString ClassifyWeather(const QString& weather);

// True when none of the ticked weather words (雨, 雪, 阴, 云, 晴) occurs in the weather text.
bool weatherPermits(const QString& weather, const WeatherWords& forbidden);

} // namespace quorlin
