/*
 * Turns the statutory and school calendar files into parsed entries, joins them into one
 * DayCalendar and writes the school's file back. Each read goes through readCalendar, which
 * collects problems in its result; readStatutoryDays and loadDayCalendar log those of the official
 * and school files, while callers who take a CalendarFile get them unlogged. Nothing is cached, so
 * each call reads the disk again.
 */
#include "calendar_files.h"

#include "gbk_text.h"
#include "log.h"

#include <QFileInfo>

#include <algorithm>

namespace quorlin {
namespace {

CalendarFile readCalendar(const QString& path)
{
    CalendarFile file;
    const auto bytes = readWholeFile(path);
    if (!bytes) {
        // The path stays empty and the encoding stays Stored, which is how a caller tells a
        // missing or unreadable file from an empty one.
        return file;
    }
    file.path = path;
    const DecodedFile text = decodeEditedFile(*bytes);
    file.encoding = text.encoding;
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
    // The two copies are not merged: when the program directory has its own, the bundled one is
    // not looked at.
    const QString own = programDir + u'/' + kStatutoryCalendarName;
    return readCalendar(
        QFileInfo::exists(own) ? own : QStringLiteral(":/data/") + kStatutoryCalendarName);
}

StatutoryDays readStatutoryDays(const QString& programDir)
{
    const CalendarFile official = readStatutoryCalendar(programDir);
    logProblems(official);
    StatutoryDays days;
    days.official = official.calendar.entries;
    // The year in which an entry starts counts. This must finish before the computed days are
    // filtered: with official data up to 2026, computed entries from 2027 on are kept; with none,
    // the limit stays 0 and computed days fill in from the first year they cover.
    for (const CalendarEntry& e : days.official) {
        days.lastOfficialYear = std::max(days.lastOfficialYear, e.first.year());
    }
    const CalendarFile computed = readCalendar(QStringLiteral(":/data/") + kComputedCalendarName);
    for (const CalendarEntry& e : computed.calendar.entries) {
        if (e.first.year() > days.lastOfficialYear) {
            days.computed.push_back(e);
        }
    }
    return days;
}

QString statutoryShortageText(int lastOfficialYear, const QDate& today)
{
    // With data up to 2026, 30 November 2026 needs 2026 and gives no text, while 1 December 2026
    // needs 2027 and does.
    const int needed = today.month() == 12 ? today.year() + 1 : today.year();
    if (lastOfficialYear >= needed) {
        return {};
    }
    return QStringLiteral("法定节假日数据只到 %1 年，%2 年的假日已按规定推算，调休尚未公布；"
                          "请在“校历”中补充调休或更新数据")
        .arg(lastOfficialYear)
        .arg(needed);
}

QString checkStatutoryData(const QString& programDir, const QDate& today)
{
    const QString text = statutoryShortageText(readStatutoryDays(programDir).lastOfficialYear, today);
    if (!text.isEmpty()) {
        qCWarning(logCore).noquote() << text;
    }
    return text;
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
        // The school's silent hours are passed on here too, so turning statutory holidays off does
        // not lift them.
        return DayCalendar({}, school.calendar.entries, {}, school.calendar.silences);
    }
    const StatutoryDays statutoryDays = readStatutoryDays(programDir);
    return DayCalendar(statutoryDays.official, school.calendar.entries, statutoryDays.computed,
                       school.calendar.silences);
}

WriteResult saveSchoolCalendar(const QString& programDir, const std::vector<CalendarEntry>& entries,
                               const std::vector<SilentSpan>& silences)
{
    // What the file holds besides its entries and silent hours (comments, lines that cannot be
    // read) stays, and so does its encoding: a file edited by hand in UTF-8 stays UTF-8.
    const CalendarFile before = readSchoolCalendar(programDir);
    // With no file yet, the encoding read is the default Stored, so the first save writes GB18030.
    return writeFileAtomically(
        programDir + u'/' + kSchoolCalendarName,
        encodeEditedFile(calendarText(entries, before.calendar.kept, silences), before.encoding));
}

} // namespace quorlin
