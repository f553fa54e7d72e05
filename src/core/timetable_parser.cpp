#include "timetable_parser.h"

#include "stored_number.h"

#include <QSet>

#include <limits>

namespace quorlin {
namespace {

// Scans for literal markers left to right. Each lazy ".*?" between two markers of the record
// pattern ends at the first occurrence of the next marker, so a chain of searches finds exactly
// what the pattern would, in linear time even for a large damaged file.
class Scanner
{
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    // The text from the current position up to the marker; moves past the marker.
    std::optional<QStringView> upTo(QStringView marker)
    {
        const qsizetype at = m_text.indexOf(marker, m_pos);
        if (at < 0) {
            return std::nullopt;
        }
        const QStringView value = m_text.sliced(m_pos, at - m_pos);
        m_pos = at + marker.size();
        return value;
    }

    bool skipTo(QStringView marker)
    {
        const qsizetype at = m_text.indexOf(marker, m_pos);
        if (at < 0) {
            return false;
        }
        m_pos = at;
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

std::array<int, 8> parseWeekdays(QStringView text)
{
    std::array<int, 8> days{};
    const auto pieces = text.split(u';');
    for (int k = 1; k <= 7 && k <= pieces.size(); ++k) {
        days[std::size_t(k)] = pieces[k - 1] == u"1" ? 1 : 0;
    }
    return days;
}

// A sum beyond the 32-bit range is no time of day, like any other result that is not above 0.
int pieceSeconds(QStringView piece)
{
    const auto part = [&](qsizetype from, qsizetype length) -> long long {
        return storedInt(from < piece.size()
                             ? piece.sliced(from).first(std::min(length, piece.size() - from))
                             : QStringView());
    };
    const long long seconds = part(0, 2) * 3600 + part(3, 2) * 60 + part(6, piece.size());
    return seconds > std::numeric_limits<int>::max() ? 0 : int(seconds);
}

void parseTimes(QStringView text, Task& task, QList<ListedTime>& listed)
{
    task.times = {0};
    int position = 0;
    for (QStringView piece : text.split(u';')) {
        ++position;
        const int seconds = pieceSeconds(piece);
        if (seconds <= 0) {
            continue;
        }
        if (position == 1) {
            task.times[0] = seconds;
        } else {
            task.times.append(seconds);
        }
        listed.append({position, seconds});
    }
}

QString cleanName(QStringView text)
{
    return text.trimmed().toString().remove(QStringLiteral("\r\n"));
}

void splitMedia(QStringView text, Task& task)
{
    constexpr QStringView kRain = u"路径2";
    const qsizetype at = text.indexOf(kRain);
    if (at < 0) {
        task.paths = text.toString();
        return;
    }
    task.paths = text.first(at).toString();
    QStringView rest = text.sliced(at + kRain.size());
    if (rest.startsWith(u'=')) {
        rest = rest.sliced(1);
    }
    task.rainPaths = rest.toString();
}

} // namespace

std::vector<TimetableRecord> ParseTimetable(QStringView text)
{
    std::vector<TimetableRecord> records;
    Scanner scan(text);
    static constexpr std::array<QStringView, 8> kMarkers = {u"循环=", u"时长=", u"天气=", u"星期=",
                                                            u"时间=", u"名称=", u"路径=", u"<End>"};
    while (scan.skipTo(u"<start")) {
        // values[0] is the header, then the values of the keys in their fixed order.
        std::array<QStringView, 8> values;
        for (std::size_t i = 0; i < kMarkers.size(); ++i) {
            const auto value = scan.upTo(kMarkers[i]);
            if (!value) {
                return records; // every later start would fail the same way
            }
            values[i] = *value;
        }
        const auto& [header, loops, limit, weather, weekdays, times, name, media] = values;
        TimetableRecord record;
        record.header = header.toString();
        Task& task = record.task;
        task.loopCount = storedInt(loops);
        task.playLimitSeconds = storedInt(limit);
        task.weatherRule = storedInt(weather) == 1 ? 1 : 0;
        task.weekdays = parseWeekdays(weekdays);
        parseTimes(times, task, record.listedTimes);
        task.name = cleanName(name);
        splitMedia(media, task);
        records.push_back(std::move(record));
    }
    return records;
}

QList<PathItem> ParsePathList(QStringView text)
{
    QList<PathItem> items;
    Scanner scan(text);
    while (scan.upTo(u"<path>")) {
        const auto path = scan.upTo(u"<pathend>");
        const auto mode = path ? scan.upTo(u"<mode>") : std::nullopt;
        if (!mode) {
            break;
        }
        items.append({path->toString(), mode->toString()});
    }
    return items;
}

int NextRecordNumber(QStringView text)
{
    // "<start 1" counts as taken while "<start 12" exists, so every leading part of the digits
    // after "<start " is taken.
    constexpr QStringView kStart = u"<start ";
    QSet<QStringView> taken;
    for (qsizetype at = text.indexOf(kStart); at >= 0; at = text.indexOf(kStart, at + 1)) {
        const qsizetype digits = at + kStart.size();
        for (qsizetype end = digits; end < text.size() && text[end] >= u'0' && text[end] <= u'9';
             ++end) {
            taken.insert(text.sliced(digits, end - digits + 1));
        }
    }
    int n = 1;
    while (taken.contains(QString::number(n))) {
        ++n;
    }
    return n;
}

} // namespace quorlin
