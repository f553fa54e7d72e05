#pragma once

#include "task.h"

#include <QString>

#include <optional>

namespace quorlin {

// What names a task across edits of the others and reloads, where its row number does not: a
// digest of the task itself (name, times, weekdays, lists, rules), and for the second and later
// of identical tasks their place among them ("…-2"). Editing the task gives it a new identity.
QString taskIdentity(const TaskTable& table, int k);

// The row (from 1) of the task with this identity in the table, if it is there.
std::optional<int> taskWithIdentity(const TaskTable& table, const QString& identity);

} // namespace quorlin
