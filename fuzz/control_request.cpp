// What a program on the same machine sends to the engine's control socket: one line. A line
// asks at most what a request can hold, and a request always reads back as itself.
#include "core/spoken_notice.h"
#include "fuzz_support.h"
#include "services/control/control_request.h"

using namespace quorlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parsed = parseRequestLine(fuzz::bytesOf(data, size));
    if (const auto* why = std::get_if<QString>(&parsed)) {
        QUORLIN_REQUIRE(!why->isEmpty());
        return 0;
    }
    const ControlRequest& request = std::get<ControlRequest>(parsed);
    if (const auto* start = std::get_if<EmergencyStart>(&request)) {
        QUORLIN_REQUIRE(start->text.size() <= kSpokenTextLimit);
    }
    if (const auto* live = std::get_if<LiveStart>(&request)) {
        QUORLIN_REQUIRE(live->zones.size() <= 64);
    }
    const QByteArray again = requestLine(request);
    QUORLIN_REQUIRE(again.size() <= kControlLineLimit + 64);
    const auto reread = parseRequestLine(again);
    QUORLIN_REQUIRE(std::holds_alternative<ControlRequest>(reread) &&
                    std::get<ControlRequest>(reread) == request);
    return 0;
}
