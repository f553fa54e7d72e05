#pragma once

#include <QWidget>

namespace quorlin {

// Shows a top-level window in front with the keyboard focus: one opened from the tray menu
// would otherwise sit behind whatever the user works in, unable to take a key.
inline void bringToFront(QWidget* window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace quorlin
