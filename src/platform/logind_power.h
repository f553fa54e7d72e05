#pragma once

#include "schedule/edges.h"

namespace quorlin {

// Powers the machine off through logind on the system bus, without asking.
class LogindPower : public Power
{
public:
    void shutdownNow() override;
};

} // namespace quorlin
