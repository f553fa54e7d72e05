#pragma once

class QWidget;

namespace quorlin {

// The tooltips of the main window's option check boxes.
void attachMainTooltips(QWidget* window);

} // namespace quorlin
