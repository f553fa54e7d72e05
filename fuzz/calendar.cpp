// A calendar file of any content and encoding (the school's own, or one fetched from the holiday
// site): what reads is kept, written back it reads again without a new problem, every line that
// is no entry is written back as it was, and every day of it has a rule.
#include "core/gbk_text.h"
#include "core/school_calendar.h"
#include "fuzz_support.h"

#include <algorithm>

using namespace quorlin;

namespace {

QStringList lineTexts(const std::vector<KeptLine>& kept)
{
    QStringList texts;
    for (const KeptLine& k : kept) {
        texts.append(k.line);
    }
    texts.sort();
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DecodedFile file = decodeEditedFile(fuzz::bytesOf(data, size));
    const ParsedCalendar parsed = parseCalendar(file.text);
    const ParsedCalendar again = parseCalendar(calendarText(parsed.entries));
    QUORLIN_REQUIRE(again.problems.isEmpty());
    const ParsedCalendar kept = parseCalendar(calendarText(parsed.entries, parsed.kept));
    QUORLIN_REQUIRE(lineTexts(kept.kept) == lineTexts(parsed.kept));
    const QString written = calendarText(parsed.entries, parsed.kept);
    QUORLIN_REQUIRE(decodeEditedFile(encodeEditedFile(written, file.encoding)).text == written ||
                    file.encoding == FileEncoding::Stored);
    const DayCalendar calendar({}, parsed.entries);
    for (const CalendarEntry& e : parsed.entries) {
        QUORLIN_REQUIRE(e.first <= e.last && e.first.daysTo(e.last) < kLongestRangeDays);
        QUORLIN_REQUIRE(calendar.dayRule(e.first) && calendar.dayRule(e.last));
    }
    return 0;
}
