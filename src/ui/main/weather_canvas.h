#pragma once

#include <QPixmap>
#include <QString>

namespace quorlin {

// The 78 × 63 weather picture of the main window: the weather's picture (or its class's), the
// county at the top and the weather text at the bottom right.
QPixmap weatherCanvas(const QString& programDir, const QString& county, const QString& weather);

} // namespace quorlin
