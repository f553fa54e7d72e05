#pragma once

#include <QString>

namespace quorlin {

// The built-in manual of the help page.
QString helpManualText();

} // namespace quorlin
