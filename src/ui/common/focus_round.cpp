/*
 * Filters the stops down to those that can take the focus now, finds the one holding it and moves
 * on by one position, wrapping at both ends.
 */
#include "focus_round.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace quorlin {

bool focusRound(const QList<QWidget*>& stops, bool next)
{
    QList<QWidget*> shown;
    for (QWidget* stop : stops) {
        if (stop->isVisible() && stop->isEnabled()) {
            shown.append(stop);
        }
    }
    // An editable combo box's focus is on its line edit.
    QWidget* focused = QApplication::focusWidget();
    const auto at = std::find_if(shown.begin(), shown.end(), [focused](QWidget* stop) {
        return stop == focused || stop->isAncestorOf(focused);
    });
    if (at == shown.end()) {
        return false;
    }
    const qsizetype from = at - shown.begin();
    // Going back adds size - 1 instead of subtracting 1, so the index never turns negative: from 0
    // among 4 stops, (0 + 3) % 4 gives 3.
    const qsizetype to = (from + (next ? 1 : shown.size() - 1)) % shown.size();
    shown[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace quorlin
