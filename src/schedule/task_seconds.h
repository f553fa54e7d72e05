#pragma once

#include <map>
#include <vector>

namespace quorlin {

struct TaskTable;

// The tasks of a table by the seconds of day they list, in table order. The tick and the day
// plan both read it, so a plan says exactly what the bells will do.
class TaskSeconds
{
public:
    void build(const TaskTable& table);

    // Seconds of day, ascending, each with the tasks listing it.
    const std::map<int, std::vector<int>>& bySecond() const { return m_tasksAt; }
    const std::vector<int>* at(int secs) const;

private:
    std::map<int, std::vector<int>> m_tasksAt;
};

// Of the tasks listing one second, those that ring on a day that rings weekday `ringWeekday`
// (1 = Sunday … 7; 0 on a day off), or temporary play's `tempWeekday` (0 when it is off).
std::vector<int> dueTasksOf(const TaskTable& table, const std::vector<int>& tasks, int ringWeekday,
                            int tempWeekday);

// What rings of the tasks due at one second: one task per zone, the first in the table. A task
// rings unless one listed before it that rings shares a zone with it (a task of every zone
// shares with all); the others are skipped, each for the task that holds its zone.
struct SecondRing
{
    std::vector<int> rings;
    struct Skip
    {
        int task = 0;
        int heldBy = 0;
    };
    std::vector<Skip> skipped;
};
SecondRing ringingOf(const TaskTable& table, const std::vector<int>& due);

} // namespace quorlin
