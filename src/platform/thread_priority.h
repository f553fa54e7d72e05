#pragma once

namespace quorlin {

// Gives the calling thread, the one whose timer rings the bells, a higher priority than normal
// programs where the system allows it; threads it starts afterwards (the player's among them)
// inherit it. Refused, as for an ordinary user, it stays normal and the bells ring as before.
void raiseTimerThreadPriority();

// Gives the calling thread a lower priority than normal programs (nice `nice`, 1 … 19), for work
// that must never take time from the bells: the office page, its password checks.
void lowerThisThreadPriority(int nice);

} // namespace quorlin
