// A time as typed into the time list, and the times moved on from it.
#include "core/time_text.h"
#include "fuzz_support.h"

#include <QRegularExpression>

#include <climits>

using namespace quorlin;

namespace {

bool isClockTime(const QString& time)
{
    static const QRegularExpression shape(
        QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$"));
    return shape.match(time).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString typed = fuzz::typedText(data, size);
    const QString time = NormaliseTimeText(typed);
    QUORLIN_REQUIRE(time.isEmpty() || isClockTime(time));
    QUORLIN_REQUIRE(NormaliseTimeText(time) == time);
    // The time list moves any of its texts, even a damaged one, to a time of day.
    for (int minutes : {1, -1, 45, 24 * 60 + 1, INT_MIN, INT_MAX}) {
        QUORLIN_REQUIRE(isClockTime(increasedTimeText(typed, minutes)));
    }
    return 0;
}
