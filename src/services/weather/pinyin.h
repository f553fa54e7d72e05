#pragma once

#include <QString>

namespace quorlin {

// Romanises Chinese characters by their first reading, place names by their place-name reading
// ("重庆" gives "chongqing"); other characters pass through unchanged.
QString ToPinyin(const QString& text);

} // namespace quorlin
