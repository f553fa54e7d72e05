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
// (1 = Sunday … 7; 0 on a day off), or temporary play's `tempWeekday` (0 when it is off). Only
// the first of them rings; the rest are skipped.
std::vector<int> dueTasksOf(const TaskTable& table, const std::vector<int>& tasks, int ringWeekday,
                            int tempWeekday);

} // namespace quorlin
