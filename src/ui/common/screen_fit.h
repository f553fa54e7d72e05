#pragma once

#include <QRect>

namespace quorlin {

// Where a top-level window of the wanted geometry goes on a screen whose free area is
// `available`: as wanted when it fits; else as large as fits, with room for the window
// manager's frame and title bar, and moved onto the screen.
QRect fittedOnScreen(const QRect& wanted, const QRect& available);

} // namespace quorlin
