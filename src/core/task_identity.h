#pragma once

#include "task.h"

#include <QString>
#include <QStringList>

namespace quorlin {

// What names a task across edits of the others and reloads, where its row number does not: a
// digest of the task itself (name, times, weekdays, lists, rules), and for the second and later
// of identical tasks their place among them ("…-2"). Editing the task gives it a new identity;
// its zones are not part of it.
QString taskIdentity(const TaskTable& table, int k);
// Every task's identity, in table order, in one pass.
QStringList taskIdentities(const TaskTable& table);

} // namespace quorlin
