#include "calendar_files.h"

#include "gbk_text.h"
#include "log.h"

#include <QFileInfo>

namespace quorlin {
namespace {

CalendarFile readCalendar(const QString& path)
{
    CalendarFile file;
    const auto bytes = readWholeFile(path);
    if (!bytes) {
        return file;
    }
    file.path = path;
    const DecodedText text = decodeStored(*bytes);
    file.calendar = parseCalendar(text.text);
    if (text.hadInvalidBytes) {
        file.calendar.problems.prepend(QStringLiteral("有无法识别的字节，显示为\uFFFD"));
    }
    return file;
}

void logProblems(const CalendarFile& file)
{
    for (const QString& problem : file.calendar.problems) {
        qCWarning(logCore, "%s: %s", qUtf8Printable(file.path), qUtf8Printable(problem));
    }
}

} // namespace

CalendarFile readStatutoryCalendar(const QString& programDir)
{
    const QString own = programDir + u'/' + kStatutoryCalendarName;
    return readCalendar(
        QFileInfo::exists(own) ? own : QStringLiteral(":/data/") + kStatutoryCalendarName);
}

CalendarFile readSchoolCalendar(const QString& programDir)
{
    return readCalendar(programDir + u'/' + kSchoolCalendarName);
}

DayCalendar loadDayCalendar(const QString& programDir, bool statutory)
{
    const CalendarFile school = readSchoolCalendar(programDir);
    logProblems(school);
    if (!statutory) {
        return DayCalendar({}, school.calendar.entries);
    }
    const CalendarFile official = readStatutoryCalendar(programDir);
    logProblems(official);
    return DayCalendar(official.calendar.entries, school.calendar.entries);
}

WriteResult saveSchoolCalendar(const QString& programDir, const std::vector<CalendarEntry>& entries)
{
    return writeFileAtomically(programDir + u'/' + kSchoolCalendarName,
                               encodeStored(calendarText(entries)));
}

} // namespace quorlin
