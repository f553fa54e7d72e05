#pragma once

#include "core/settings_values.h"

#include <QString>

#include <optional>

namespace quorlin {

// The weather text of a weather page: what follows the first "</span><b>" up to the "</b>" after
// it (letter case ignored); "" when no "</b>" follows; nullopt when the marker is missing.
std::optional<QString> weatherTextOfPage(const QString& page);

// The class of a weather text, for its fallback picture ("" when none fits).
QString ClassifyWeather(const QString& weather);

// True when none of the ticked weather words (雨, 雪, 阴, 云, 晴) occurs in the weather text.
bool weatherPermits(const QString& weather, const WeatherWords& forbidden);

} // namespace quorlin
