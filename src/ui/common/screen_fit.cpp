#include "screen_fit.h"

#include <algorithm>

namespace quorlin {
namespace {

// What a usual frame adds around the client area: its borders, and a title bar above.
constexpr int kFrameWidth = 10;
constexpr int kFrameHeight = 40;

} // namespace

QRect fittedOnScreen(const QRect& wanted, const QRect& available)
{
    const int width = std::min(wanted.width(), available.width() - kFrameWidth);
    const int height = std::min(wanted.height(), available.height() - kFrameHeight);
    const int x = std::clamp(wanted.x(), available.left(),
                             available.left() + available.width() - kFrameWidth - width);
    const int y = std::clamp(wanted.y(), available.top(),
                             available.top() + available.height() - kFrameHeight - height);
    return {x, y, width, height};
}

} // namespace quorlin
