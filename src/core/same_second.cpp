/*
 * Compares the times of a saved task with those of the other timetable records and words a message
 * for each shared second. A record is considered when it has another header, a common weekday and
 * an overlapping zone choice.
 */
#include "same_second.h"

#include "clock_text.h"
#include "media_path.h"

namespace quorlin {
namespace {

bool sharesAWeekday(const Task& task, const std::array<bool, 7>& weekdays)
{
    for (std::size_t d = 0; d < weekdays.size(); ++d) {
        // The task's weekdays start at index 1, so element 0 of the array is compared with element
        // 1 of the task.
        if (weekdays[d] && task.weekdays[d + 1] == 1) {
            return true;
        }
    }
    return false;
}

// The zones two choices share, as the warning names them; "" when both play everywhere.
QString sharedZones(const ZoneChoice& a, const ZoneChoice& b)
{
    if (a.isEmpty() && b.isEmpty()) {
        return {};
    }
    ZoneChoice shared;
    // An empty choice stands for all zones, so the other list is taken whole; A, B against B, C
    // leaves B.
    for (const QString& zone : a.isEmpty() ? b : a) {
        if (b.isEmpty() || a.isEmpty() || b.contains(zone)) {
            shared.append(zone);
        }
    }
    return QStringLiteral("（分区：%1）").arg(shared.join(u'、'));
}

} // namespace

QStringList sameSecondClashes(const QStringList& times, const std::array<bool, 7>& weekdays,
                              const ZoneChoice& zones, const std::vector<TimetableRecord>& records,
                              const QString& savedHeader)
{
    QList<int> seconds;
    for (const QString& time : times) {
        // "08:00:30" becomes 28830, the seconds since midnight that task.times is searched for.
        seconds.append(QTime::fromString(time, QStringLiteral("HH:mm:ss")).msecsSinceStartOfDay() /
                       1000);
    }
    QStringList clashes;
    for (const TimetableRecord& record : records) {
        const Task& task = record.task;
        if (record.header == savedHeader || !sharesAWeekday(task, weekdays) ||
            !zonesOverlap(task.zones, zones)) {
            continue;
        }
        for (int t : seconds) {
            // Text that does not parse as a time gives 0 and is passed over here.
            if (t > 0 && task.times.contains(t)) {
                clashes.append(QStringLiteral("%1 与任务“%2”在同一秒%3，只会播放排在前面的任务")
                                   .arg(FormatClock(t), taskCaption(task),
                                        sharedZones(task.zones, zones)));
            }
        }
    }
    return clashes;
}

} // namespace quorlin
