#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorlin {

// What a calendar makes of a day: no bells, the bells of another weekday, or another timetable.
enum class DayKind { Off, MakeUp, Timetable };

// One entry of a calendar file: a range of dates and what they are.
struct CalendarEntry
{
    QDate first;
    QDate last;
    DayKind kind = DayKind::Off;
    int weekday = 1;   // MakeUp: the weekday whose tasks ring, 0 = Sunday … 6 = Saturday
    QString timetable; // Timetable: the timetable the days use
    QString name;      // the holiday's name or the school's note
    bool operator==(const CalendarEntry&) const = default;
};

// A line of a calendar file that is no entry (a comment, or one that cannot be read), kept to be
// written back as it was, under the section it stood in.
struct KeptLine
{
    QString section; // the section's header as written ("[放假]"), or "" before any section
    QString line;
    bool operator==(const KeptLine&) const = default;
};

// Hours of some days in which nothing sounds (an exam): [静音] date=HH:MM-HH:MM;note, one key a day.
struct SilentSpan
{
    QDate first;
    QDate last;
    int from = 0; // seconds of day, from `from` up to and including `to`
    int to = 0;
    QString name;
    bool operator==(const SilentSpan&) const = default;
};

// "08:30-11:30" as the calendar file writes silent hours (with seconds only where they are set).
QString silentHoursText(const SilentSpan& span);

struct ParsedCalendar
{
    std::vector<CalendarEntry> entries;
    std::vector<SilentSpan> silences;
    QStringList problems; // what could not be read, one text a line or section
    std::vector<KeptLine> kept;
};

// No break or run of days is longer: a longer range is a typing mistake, not a calendar.
inline constexpr qint64 kLongestRangeDays = 366;

// Sections [放假] (key first date, value "last date;name"), [上课] (key date, value
// "weekday;name") and [作息表] (key date, value "timetable;note"). Consecutive days with the same
// value become one entry. What cannot be read is skipped and listed in problems.
ParsedCalendar parseCalendar(const QString& text);
// The entries in the same form, CR LF: [上课] and [作息表] take one key per day; the kept lines
// follow in their sections, unknown sections last.
QString calendarText(const std::vector<CalendarEntry>& entries,
                     const std::vector<KeptLine>& kept = {},
                     const std::vector<SilentSpan>& silences = {});

// "off", "make-up" or "timetable", as the command line and the web page name the kinds.
QString dayKindName(DayKind kind);

enum class CalendarSource { Statutory, School, Computed };

inline constexpr int kOwnWeekday = -1;

struct DayRule
{
    DayKind kind = DayKind::Off;
    // As in CalendarEntry; a Timetable day rings the weekday of a make-up day under it, or
    // kOwnWeekday.
    int weekday = 1;
    QString timetable;
    QString name;
    CalendarSource source = CalendarSource::Statutory;
    bool operator==(const DayRule&) const = default;
};

// The statutory and the school's calendars together. The school's entries win on a date both
// name; among the school's own, a later entry wins over an earlier one, but a timetable and a
// make-up day on one date combine in either order: that timetable, ringing that weekday.
class DayCalendar
{
public:
    DayCalendar() = default;
    // computed: statutory days off reckoned by the holiday rules for years without official data.
    DayCalendar(const std::vector<CalendarEntry>& statutory,
                const std::vector<CalendarEntry>& school,
                const std::vector<CalendarEntry>& computed = {},
                const std::vector<SilentSpan>& silences = {});

    std::optional<DayRule> dayRule(const QDate& date) const;
    // The weekday number (1 = Sunday … 7 = Saturday) whose tasks ring on date; 0 on a day off.
    int ringWeekday(const QDate& date) const;
    // The name the panel shows on a day off by the calendar; empty on any other day.
    QString dayOffName(const QDate& date) const;
    // The name of the silent hours the second of day falls in on date; empty when none.
    QString silenceAt(const QDate& date, int secondOfDay) const;
    // The dates of year that have a rule, in order.
    std::vector<QDate> datesOf(int year) const;

    bool operator==(const DayCalendar&) const = default;

private:
    void add(const std::vector<CalendarEntry>& entries, CalendarSource source);

    QHash<QDate, DayRule> m_days;
    QHash<QDate, QList<SilentSpan>> m_silences;
};

} // namespace quorlin
