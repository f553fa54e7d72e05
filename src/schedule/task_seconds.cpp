/*
 * Finds which tasks ring at a given second of the day, in three steps. TaskSeconds indexes the
 * table by second, dueTasksOf keeps the tasks whose weekdays match, and ringingOf lets the zones
 * settle which of those ring. Task numbers stay in table order throughout, and that order is what
 * gives a contested zone to the first task in the table.
 */
#include "task_seconds.h"

#include "core/task.h"
#include "core/zones.h"

#include <algorithm>

namespace quorlin {

void TaskSeconds::build(const TaskTable& table)
{
    m_tasksAt.clear();
    for (int i = 1; i <= table.size(); ++i) {
        for (int t : table.task(i).times) {
            std::vector<int>& tasks = m_tasksAt[t];
            // Tasks are visited in ascending order, so a time listed twice by one task finds that
            // task at the back: times {100, 100} add it once.
            if (tasks.empty() || tasks.back() != i) {
                tasks.push_back(i);
            }
        }
    }
}

SecondRing ringingOf(const TaskTable& table, const std::vector<int>& due)
{
    SecondRing second;
    for (const int task : due) {
        // Only tasks already ringing are searched, so a skipped task holds no zone: with zones A,
        // then A and B, then B, the second is skipped and the third still rings.
        const auto holder = std::find_if(
            second.rings.begin(), second.rings.end(), [&table, task](int ringing) {
                return zonesOverlap(table.task(ringing).zones, table.task(task).zones);
            });
        if (holder == second.rings.end()) {
            second.rings.push_back(task);
        } else {
            second.skipped.push_back({task, *holder});
        }
    }
    return second;
}

const std::vector<int>* TaskSeconds::at(int secs) const
{
    const auto found = m_tasksAt.find(secs);
    return found == m_tasksAt.end() ? nullptr : &found->second;
}

std::vector<int> dueTasksOf(const TaskTable& table, const std::vector<int>& tasks, int ringWeekday,
                            int tempWeekday)
{
    std::vector<int> due;
    for (int i : tasks) {
        const auto& weekdays = table.task(i).weekdays;
        if (weekdays[std::size_t(ringWeekday)] == 1 ||
            (tempWeekday > 0 && weekdays[std::size_t(tempWeekday)] == 1)) {
            due.push_back(i);
        }
    }
    return due;
}

} // namespace quorlin
