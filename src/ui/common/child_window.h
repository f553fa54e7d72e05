#pragma once

#include <QRect>
#include <QString>

class QFrame;

namespace quorlin {

// Dresses a window that lives inside the main window: a caption strip with a close button above
// its client area, which stays at `client`. Returns the strip's height.
int decorateChildWindow(QFrame* window, const QString& caption, const QRect& client);

} // namespace quorlin
