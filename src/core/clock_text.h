#pragma once

#include <QString>

namespace quorlin {

// Seconds as "hh:mm:ss"; hours are not wrapped at 24 (90000 gives "25:00:00").
QString FormatClock(int seconds);

} // namespace quorlin
