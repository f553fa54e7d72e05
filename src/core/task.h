#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace quorlin {

// One task of a timetable, as read from its record.
struct Task
{
    QString name;
    int loopCount = 0;
    int playLimitSeconds = 0; // 0 = no limit
    int weatherRule = 0;      // 1 = obeys the weather rule
    // Index 1 = Sunday … 7 = Saturday; index 0 is unused.
    std::array<int, 8> weekdays{};
    QList<int> times;  // seconds of day, in stored order
    QString paths;     // primary path list text
    QString rainPaths; // bad-weather path list text; may be empty
    // The zones it plays in, by name; empty = every zone. Kept beside the timetable, not in
    // its record.
    QStringList zones;
    bool operator==(const Task&) const = default;
};

// A time as listed in the record: its position on the 时间 line (from 1) and its seconds.
struct ListedTime
{
    int position = 0;
    int seconds = 0;
    bool operator==(const ListedTime&) const = default;
};

// One record of a timetable file: the header that finds it again, the task and its listed times.
struct TimetableRecord
{
    QString header;
    Task task;
    QList<ListedTime> listedTimes;
    bool operator==(const TimetableRecord&) const = default;
};

// The tasks of the active timetable in file order; task k (from 1) is row k of the task grid.
struct TaskTable
{
    std::vector<TimetableRecord> records;

    int size() const { return int(records.size()); }
    bool empty() const { return records.empty(); }
    const Task& task(int k) const { return records[std::size_t(k - 1)].task; }
    // A weekday (1 = Sunday … 7) that the first task does not list is a day off; an empty table
    // knows no days off.
    bool isDayOff(int weekday) const { return !empty() && task(1).weekdays[std::size_t(weekday)] != 1; }
};

} // namespace quorlin
