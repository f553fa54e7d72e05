// A weather page of any content: its weather text, the class of its picture and the weather
// rule's verdict.
#include "core/gbk_text.h"
#include "fuzz_support.h"
#include "services/weather/weather_text.h"

using namespace quorlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const QString page = decodeStored(fuzz::bytesOf(data + 1, size - 1)).text;
    const auto weather = weatherTextOfPage(page);
    if (!weather) {
        return 0;
    }
    QUORLIN_REQUIRE(page.contains(*weather));
    ClassifyWeather(*weather);
    // The first byte ticks the forbidden weather words.
    const WeatherWords forbidden = {bool(data[0] & 1), bool(data[0] & 2), bool(data[0] & 4),
                                    bool(data[0] & 8), bool(data[0] & 16)};
    weatherPermits(*weather, forbidden);
    return 0;
}
