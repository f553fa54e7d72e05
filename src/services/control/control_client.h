#pragma once

#include "control_request.h"

namespace quorlin {

// Sends one request to the engine running on `programDir` and waits for its answer, at most
// `timeoutMs`: for the command line, which has nothing else to do meanwhile.
ControlReply sendControlRequest(const QString& programDir, const ControlRequest& request,
                                int timeoutMs);

} // namespace quorlin
