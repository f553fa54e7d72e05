// A calendar file of any content (the school's own, or one fetched from the holiday site): what
// reads is kept, written back it reads again without a problem, and every day of it has a rule.
#include "core/gbk_text.h"
#include "core/school_calendar.h"
#include "fuzz_support.h"

using namespace quorlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ParsedCalendar parsed = parseCalendar(decodeStored(fuzz::bytesOf(data, size)).text);
    const ParsedCalendar again = parseCalendar(calendarText(parsed.entries));
    QUORLIN_REQUIRE(again.problems.isEmpty());
    const DayCalendar calendar({}, parsed.entries);
    for (const CalendarEntry& e : parsed.entries) {
        QUORLIN_REQUIRE(e.first <= e.last && e.first.daysTo(e.last) < kLongestRangeDays);
        QUORLIN_REQUIRE(calendar.dayRule(e.first) && calendar.dayRule(e.last));
    }
    return 0;
}
