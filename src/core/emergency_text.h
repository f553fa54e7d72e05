#pragma once

#include <QtGlobal>

namespace quorlin {

// The most characters an emergency broadcast's spoken text may hold, whoever sends it.
constexpr qsizetype kEmergencyTextLimit = 500;

} // namespace quorlin
