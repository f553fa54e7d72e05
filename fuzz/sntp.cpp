// An answer of any content from the NTP server. Input: the local clock when the request was
// sent and the time the answer took (8 bytes each), a byte that makes the answer echo the
// request, then the answer.
#include "services/timecal/sntp.h"
#include "fuzz_support.h"

#include <cstring>

using namespace quorlin;

namespace {

qint64 readInt64(const uint8_t* data)
{
    qint64 value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 17) {
        return 0;
    }
    // Any clock a PC may show, within a thousand years of 1970; answers take up to a day, or
    // seem to when the clock is set back meanwhile.
    constexpr qint64 kThousandYears = 1000LL * 366 * 86400 * 1000;
    constexpr qint64 kDay = 86400LL * 1000;
    const qint64 sentMs = readInt64(data) % kThousandYears;
    const qint64 receivedMs = sentMs + readInt64(data + 8) % kDay;
    QByteArray answer = fuzz::bytesOf(data + 17, size - 17);
    if (data[16] & 1 && answer.size() >= 32) {
        answer.replace(24, 8, sntp::timestamp(sentMs));
    }
    const auto offset = sntp::offsetMs(answer, sentMs, receivedMs);
    QUORLIN_REQUIRE(!offset || answer.mid(24, 8) == sntp::timestamp(sentMs));
    return 0;
}
