#pragma once

namespace quorlin {

// Raises this process's limit of open files to what the system allows it (at most 65,536) and
// returns the limit then in force.
int raiseOpenFileLimit();

} // namespace quorlin
