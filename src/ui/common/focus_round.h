#pragma once

#include <QList>

class QWidget;

namespace quorlin {

// Moves the focus to the next (or previous) of `stops` from the one that holds it, round from
// the last to the first, passing over hidden and disabled ones. A page inside a larger window
// keeps Tab this way, where Qt would hand it on to the window around it. False when the focus
// is on none of them: then Qt decides.
bool focusRound(const QList<QWidget*>& stops, bool next);

} // namespace quorlin
