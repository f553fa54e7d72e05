#pragma once

#include <QString>

namespace quorlin {

// The integer conversion used for every stored number: leading blanks are skipped, an optional
// sign and the leading digits count, anything else ends the number; no digits give 0.
// Values beyond the 32-bit range are clamped.
int storedInt(QStringView text);

// Stored on/off values: only exactly "1" is on.
bool isOn(QStringView text);

} // namespace quorlin
