// A place-code file of any content: provinces, the cities of each, the counties of each city
// and the county that saved indices name.
#include "services/weather/place_codes.h"
#include "core/gbk_text.h"
#include "fuzz_support.h"

using namespace quorlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = decodeStored(fuzz::bytesOf(data, size)).text;
    const QList<Province> provinces = LoadProvinces(text);
    QUORLIN_REQUIRE(provinces.size() == 34);
    for (qsizetype p = 0; p < provinces.size(); ++p) {
        const QStringList cities = citiesOf(text, provinces[p].code);
        // A few cities each keep an input of thousands of them quick to check.
        for (qsizetype c = 0; c < std::min<qsizetype>(cities.size(), 8); ++c) {
            const QList<County> counties = countiesOf(text, provinces[p].code, cities[c]);
            // A saved county index past the end falls back to the city's first county.
            const auto saved = savedCounty(text, int(p), int(c), int(counties.size()));
            QUORLIN_REQUIRE(counties.isEmpty() ? !saved : saved == counties.first());
        }
    }
    return 0;
}
