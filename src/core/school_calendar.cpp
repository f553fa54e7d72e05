/*
 * Turns the text of a calendar file into dated entries and back, and answers what a given day
 * means for the bells. parseCalendar goes line by line, hands "key=value" lines to entryOf or
 * silenceOf, joins runs of equal days, and puts comments and unreadable lines into kept so that
 * calendarText can write them back. DayCalendar spreads the ranges into one rule per date and a
 * list of silent spans per date, and its queries look dates up in those two hashes. Later rules
 * replace or combine with earlier ones, so the order in which the constructor adds its sources
 * decides the outcome.
 */
#include "school_calendar.h"

#include "clock_text.h"

#include <QTime>

#include <algorithm>
#include <variant>

namespace quorlin {
namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

struct Section
{
    QStringView name;
    DayKind kind;
};
// Serves both directions: sectionKind looks names up here, and calendarText writes the sections in
// this order. 静音 is left out because its lines yield a SilentSpan, not a CalendarEntry.
constexpr Section kSections[] = {
    {u"放假", DayKind::Off}, {u"上课", DayKind::MakeUp}, {u"作息表", DayKind::Timetable}};

std::optional<DayKind> sectionKind(QStringView name)
{
    for (const Section& s : kSections) {
        if (s.name == name) {
            return s.kind;
        }
    }
    return std::nullopt;
}

// Text that does not fit the format comes back as an invalid QDate, so callers test isValid()
// before using it.
QDate dateOf(QStringView text)
{
    return QDate::fromString(text.trimmed().toString(), kDateFormat);
}

// The entry of one "key=value" line of a section, or the reason it cannot be read.
std::variant<CalendarEntry, QString> entryOf(DayKind kind, QStringView key, QStringView value)
{
    CalendarEntry entry;
    entry.kind = kind;
    // Every entry starts as a single day. Only an Off line names its own end; runs of the other
    // kinds are joined later by parseCalendar.
    entry.first = entry.last = dateOf(key);
    if (!entry.first.isValid()) {
        return QStringLiteral("不是日期");
    }
    // Only the first semicolon separates, so a name may contain more of them; without one the
    // whole value is the head and the name stays empty.
    const qsizetype cut = value.indexOf(u';');
    const QStringView head = (cut < 0 ? value : value.left(cut)).trimmed();
    entry.name = cut < 0 ? QString() : value.mid(cut + 1).trimmed().toString();
    switch (kind) {
    case DayKind::Off:
        entry.last = dateOf(head);
        if (!entry.last.isValid() || entry.last < entry.first) {
            return QStringLiteral("结束日期无效");
        }
        // daysTo is one less than the number of days covered. 2024-01-01 to 2024-12-31 gives 365,
        // which is 366 days, and passes; an end of 2025-01-01 gives 366 and is refused.
        if (entry.first.daysTo(entry.last) >= kLongestRangeDays) {
            return QStringLiteral("超过一年");
        }
        break;
    case DayKind::MakeUp: {
        // toInt returns 0 for unreadable text too, and 0 is Sunday here, so only the flag tells
        // the two apart.
        bool ok = false;
        entry.weekday = head.toInt(&ok);
        if (!ok || entry.weekday < 0 || entry.weekday > 6) {
            return QStringLiteral("星期应为 0–6");
        }
        break;
    }
    case DayKind::Timetable:
        entry.timetable = head.toString();
        if (entry.timetable.isEmpty()) {
            return QStringLiteral("没有作息表名称");
        }
        break;
    }
    return entry;
}

// Off ranges are never joined, since each states its own end in the file. For the other kinds both
// weekday and timetable can be compared, because the field a kind does not use keeps its default
// value.
bool continues(const CalendarEntry& earlier, const CalendarEntry& next)
{
    return earlier.kind == next.kind && earlier.kind != DayKind::Off &&
           earlier.last.addDays(1) == next.first && earlier.weekday == next.weekday &&
           earlier.timetable == next.timetable && earlier.name == next.name;
}

const QString kSilentSection = QStringLiteral("[静音]");

// "08:30-11:30;高考" (seconds may be given) of a [静音] line, or why it cannot be read.
std::variant<SilentSpan, QString> silenceOf(QStringView key, QStringView value)
{
    SilentSpan span;
    span.first = span.last = dateOf(key);
    if (!span.first.isValid()) {
        return QStringLiteral("不是日期");
    }
    const qsizetype cut = value.indexOf(u';');
    span.name = cut < 0 ? QString() : value.mid(cut + 1).trimmed().toString();
    const QStringList times = (cut < 0 ? value : value.left(cut)).toString().split(u'-');
    // The number of colons picks the format. Failure is -1 because 0 is a real time, midnight.
    const auto secondsOf = [](const QString& text) {
        const QTime time = QTime::fromString(text.trimmed(), text.count(u':') == 2
                                                                 ? QStringLiteral("H:mm:ss")
                                                                 : QStringLiteral("H:mm"));
        return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : -1;
    };
    span.from = times.size() == 2 ? secondsOf(times[0]) : -1;
    span.to = times.size() == 2 ? secondsOf(times[1]) : -1;
    // An unreadable end is -1 and therefore below any valid start, so the second test catches it
    // as well. Equal ends pass and silence a single second; a span cannot run past midnight.
    // "08:30-11:30" becomes 30600 to 41400.
    if (span.from < 0 || span.to < span.from) {
        return QStringLiteral("时间应为“08:30-11:30”");
    }
    return span;
}

} // namespace

ParsedCalendar parseCalendar(const QString& text)
{
    ParsedCalendar parsed;
    std::optional<DayKind> kind;
    QString section;
    bool inUnknownSection = false;
    bool inSilent = false;
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast(); // the line end of the last line
    }
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString raw = lines[n];
        if (raw.endsWith(u'\r')) {
            raw.chop(1);
        }
        // A view into raw, so raw must not change from here on; that is why the carriage return is
        // removed first.
        const QStringView line = QStringView(raw).trimmed();
        // Keeps raw rather than the trimmed line, so indentation survives being written back.
        const auto keep = [&] { parsed.kept.push_back({section, raw}); };
        if (line.isEmpty()) {
            continue;
        }
        if (line.startsWith(u';') || line.startsWith(u'#')) {
            keep();
            continue;
        }
        // Reports the line and keeps it, so a mistyped entry is not lost on the next save. The
        // last two texts go into one arg call: a "%3" typed in the line is then left alone instead
        // of being taken for a placeholder.
        const auto problem = [&](const QString& why) {
            parsed.problems.append(
                QStringLiteral("第 %1 行“%2”：%3").arg(n + 1).arg(line.left(40).toString(), why));
            keep();
        };
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // kind is empty both for 静音 and for an unknown name, hence the two separate flags.
            // Each header resets all of this state.
            kind = sectionKind(line.mid(1, line.size() - 2).trimmed());
            section = line.toString();
            inSilent = line.mid(1, line.size() - 2).trimmed() == u"静音";
            inUnknownSection = !kind && !inSilent;
            if (inUnknownSection) {
                parsed.problems.append(QStringLiteral("第 %1 行“%2”：不认识的节，其中各行都不读")
                                           .arg(n + 1)
                                           .arg(line.left(40).toString()));
            }
            continue;
        }
        // The header has already been reported once, so its lines are kept without a problem of
        // their own.
        if (inUnknownSection) {
            keep();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Has to come before the test of kind below, which is empty in this section and would
        // reject the line.
        if (inSilent && eq >= 0) {
            auto silence = silenceOf(line.left(eq), line.mid(eq + 1));
            if (const QString* why = std::get_if<QString>(&silence)) {
                problem(*why);
                continue;
            }
            SilentSpan& read = std::get<SilentSpan>(silence);
            // Compared only with the span read last, before push_back can move the vector's
            // elements. Three days running with the same hours and name end up as one span.
            SilentSpan* last = parsed.silences.empty() ? nullptr : &parsed.silences.back();
            if (last && last->last.addDays(1) == read.first && last->from == read.from &&
                last->to == read.to && last->name == read.name) {
                last->last = read.last;
            } else {
                parsed.silences.push_back(std::move(read));
            }
            continue;
        }
        if (!kind || eq < 0) {
            problem(kind ? QStringLiteral("不是“日期=值”")
                         : QStringLiteral("不在 [放假]、[上课]、[作息表] 节中"));
            continue;
        }
        auto entry = entryOf(*kind, line.left(eq), line.mid(eq + 1));
        if (const QString* why = std::get_if<QString>(&entry)) {
            problem(*why);
            continue;
        }
        CalendarEntry& read = std::get<CalendarEntry>(entry);
        // Only the latest entry can grow, so days join when the file lists them in date order; a
        // date out of order starts an entry of its own.
        if (!parsed.entries.empty() && continues(parsed.entries.back(), read)) {
            parsed.entries.back().last = read.last;
        } else {
            parsed.entries.push_back(std::move(read));
        }
    }
    return parsed;
}

QString silentHoursText(const SilentSpan& span)
{
    // Whole minutes are written without seconds: 30600 gives "08:30" and 30615 gives "08:30:15".
    // silenceOf reads both forms.
    const auto clock = [](int secs) {
        return QTime(0, 0).addSecs(secs).toString(secs % 60 ? QStringLiteral("HH:mm:ss")
                                                           : QStringLiteral("HH:mm"));
    };
    return clock(span.from) + u'-' + clock(span.to);
}

// Writes the kept lines that stood before any section, then the three known sections, then the
// silent hours and last the unknown sections. Kept lines come after the entries of their section,
// so a comment that stood between two entries moves below them.
QString calendarText(const std::vector<CalendarEntry>& entries, const std::vector<KeptLine>& kept,
                     const std::vector<SilentSpan>& silences)
{
    // The kind of a kept line's section; none before any section or in an unknown one.
    const auto kindOf = [](const QString& header) -> std::optional<DayKind> {
        return header.size() < 2 ? std::nullopt
                                 : sectionKind(QStringView(header).sliced(1, header.size() - 2).trimmed());
    };
    // Collects the kept lines whose section header passes the test, in their original order, and
    // restores the line end that parseCalendar removed.
    const auto keptWhere = [&kept](const auto& belongs) {
        QString text;
        for (const KeptLine& k : kept) {
            if (belongs(k.section)) {
                text += k.line + QStringLiteral("\r\n");
            }
        }
        return text;
    };
    QString text = keptWhere([](const QString& section) { return section.isEmpty(); });
    for (const Section& section : kSections) {
        // The header is written even when nothing follows it. Kept lines are matched by kind
        // rather than by header text, so those read under "[ 放假 ]" come out under "[放假]".
        text += u'[' + section.name.toString() + QStringLiteral("]\r\n");
        for (const CalendarEntry& e : entries) {
            if (e.kind != section.kind) {
                continue;
            }
            if (e.kind == DayKind::Off) {
                text += e.first.toString(kDateFormat) + u'=' + e.last.toString(kDateFormat) + u';' +
                        e.name + QStringLiteral("\r\n");
                continue;
            }
            const QString value =
                (e.kind == DayKind::MakeUp ? QString::number(e.weekday) : e.timetable) + u';' +
                e.name;
            // One line per day, because these sections have no way to write a range; a three-day
            // entry takes three lines, which parseCalendar joins again through continues.
            for (QDate d = e.first; d <= e.last; d = d.addDays(1)) {
                text += d.toString(kDateFormat) + u'=' + value + QStringLiteral("\r\n");
            }
        }
        text += keptWhere([&](const QString& header) { return kindOf(header) == section.kind; });
    }
    const auto isSilent = [](const QString& header) {
        return header.size() >= 2 && QStringView(header).sliced(1, header.size() - 2).trimmed() == u"静音";
    };
    // Unlike the three sections above, this one appears only when it has spans or kept lines.
    if (!silences.empty() || std::any_of(kept.begin(), kept.end(), [&](const KeptLine& k) {
            return isSilent(k.section);
        })) {
        text += kSilentSection + QStringLiteral("\r\n");
        for (const SilentSpan& s : silences) {
            for (QDate d = s.first; d <= s.last; d = d.addDays(1)) {
                text += d.toString(kDateFormat) + u'=' + silentHoursText(s) + u';' + s.name +
                        QStringLiteral("\r\n");
            }
        }
        text += keptWhere(isSilent);
    }
    // Headers already written. The first kept line of an unknown section writes its header and
    // gathers all lines under that same header text, so later ones must skip it.
    QStringList unknown;
    for (const KeptLine& k : kept) {
        if (!k.section.isEmpty() && !kindOf(k.section) && !isSilent(k.section) &&
            !unknown.contains(k.section)) {
            unknown.append(k.section);
            text += k.section + QStringLiteral("\r\n") +
                    keptWhere([&](const QString& header) { return header == k.section; });
        }
    }
    return text;
}

QString dayKindName(DayKind kind)
{
    switch (kind) {
    case DayKind::Off:
        return QStringLiteral("off");
    case DayKind::MakeUp:
        return QStringLiteral("make-up");
    case DayKind::Timetable:
        break;
    }
    return QStringLiteral("timetable");
}

DayCalendar::DayCalendar(const std::vector<CalendarEntry>& statutory,
                         const std::vector<CalendarEntry>& school,
                         const std::vector<CalendarEntry>& computed,
                         const std::vector<SilentSpan>& silences)
{
    // Spans on one date pile up instead of replacing each other, in the order given.
    for (const SilentSpan& s : silences) {
        for (QDate d = s.first; d <= s.last; d = d.addDays(1)) {
            m_silences[d].append(s);
        }
    }
    // From weakest to strongest: add overwrites what a date already holds, so reordering these
    // calls would let computed days off beat official ones or the school's own.
    add(computed, CalendarSource::Computed);
    add(statutory, CalendarSource::Statutory);
    add(school, CalendarSource::School);
}

void DayCalendar::add(const std::vector<CalendarEntry>& entries, CalendarSource source)
{
    for (const CalendarEntry& e : entries) {
        for (QDate d = e.first; d <= e.last; d = d.addDays(1)) {
            DayRule rule{e.kind, e.weekday, e.timetable, e.name, source};
            // The rule already on the date, from an earlier source or an earlier entry of this
            // one. With a make-up day for weekday 4 there, a timetable entry takes over the 4 and
            // ringWeekday answers 5.
            const auto earlier = m_days.constFind(d);
            const bool hasEarlier = earlier != m_days.constEnd();
            if (e.kind == DayKind::Timetable) {
                // An exam timetable on a make-up day rings the weekday that day stands for.
                rule.weekday = hasEarlier && earlier->kind == DayKind::MakeUp ? earlier->weekday
                                                                              : kOwnWeekday;
            } else if (e.kind == DayKind::MakeUp && hasEarlier &&
                       earlier->kind == DayKind::Timetable) {
                // The same the other way round, whichever of the two the file lists first: the
                // day keeps its timetable and rings the weekday it stands for.
                rule = *earlier;
                rule.weekday = e.weekday;
            }
            // Replaces the date's rule. earlier points into m_days and must not be used after
            // this; rule already holds copies of what it needed.
            m_days.insert(d, rule);
        }
    }
}

std::optional<DayRule> DayCalendar::dayRule(const QDate& date) const
{
    const auto found = m_days.constFind(date);
    if (found == m_days.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

// Stored weekdays run from 0 while the result runs from 1, which leaves 0 free to mean a day off.
// A make-up day stored as 4 (Thursday) gives 5.
int DayCalendar::ringWeekday(const QDate& date) const
{
    const auto found = m_days.constFind(date);
    if (found == m_days.constEnd() ||
        (found->kind == DayKind::Timetable && found->weekday == kOwnWeekday)) {
        return weekdayNumber(date);
    }
    return found->kind == DayKind::Off ? 0 : found->weekday + 1;
}

// Both ends count: with 08:30-11:30, second 41400 is silent and 41401 is not. Where spans overlap,
// the first one added gives the name.
QString DayCalendar::silenceAt(const QDate& date, int secondOfDay) const
{
    for (const SilentSpan& s : m_silences.value(date)) {
        if (secondOfDay >= s.from && secondOfDay <= s.to) {
            return s.name.isEmpty() ? QStringLiteral("静音") : s.name;
        }
    }
    return {};
}

QString DayCalendar::dayOffName(const QDate& date) const
{
    const auto found = m_days.constFind(date);
    if (found == m_days.constEnd() || found->kind != DayKind::Off) {
        return {};
    }
    // As in silenceAt, a nameless day off must not return the empty text that stands for an
    // ordinary day.
    return found->name.isEmpty() ? QStringLiteral("校历放假") : found->name;
}

std::vector<QDate> DayCalendar::datesOf(int year) const
{
    std::vector<QDate> dates;
    // Walks the calendar rather than the hash's keys, because QHash has no order and the dates
    // must come out ascending.
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        if (m_days.contains(d)) {
            dates.push_back(d);
        }
    }
    return dates;
}

} // namespace quorlin
