// A time page of any content: the time it carries, or none.
#include "core/gbk_text.h"
#include "fuzz_support.h"
#include "services/timecal/web_time.h"

using namespace quorlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QDateTime time = parseTimePage(decodeStored(fuzz::bytesOf(data, size)).text);
    QUORLIN_REQUIRE(time == NoWebTime() ||
                    (time.isValid() && time.date().year() >= 2011 && time.date().year() <= 2099));
    return 0;
}
