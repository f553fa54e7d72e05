#include "core/task_identity.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

TimetableRecord record(const char* name, int second)
{
    TimetableRecord r;
    r.task.name = QString::fromUtf8(name);
    r.task.loopCount = 1;
    r.task.weekdays = {0, 1, 1, 1, 1, 1, 1, 1};
    r.task.times = {second};
    r.task.paths = QStringLiteral("<path>\\铃声\\上课.mp3<pathend>顺序<mode>");
    return r;
}

QStringList identities(const TaskTable& table)
{
    QStringList ids;
    for (int k = 1; k <= table.size(); ++k) {
        ids.append(taskIdentity(table, k));
    }
    return ids;
}

} // namespace

// A task keeps its identity when others are deleted or moved, loses it when it is edited itself;
// identical tasks are told apart by their order.
TEST(TaskIdentity, FollowsTheTaskNotItsRow)
{
    TaskTable table{{record("早读", 7 * 3600), record("上课铃声", 8 * 3600),
                     record("早读", 7 * 3600), record("午休", 12 * 3600)}};
    const QStringList before = identities(table);
    EXPECT_EQ(before.size(), 4);
    EXPECT_EQ(before[2], before[0] + "-2");
    EXPECT_EQ(QSet<QString>(before.begin(), before.end()).size(), 4);

    TaskTable deleted{{table.records[1], table.records[3]}}; // the first 早读 and its twin gone
    EXPECT_EQ(identities(deleted), QStringList({before[1], before[3]}));

    TaskTable moved{{table.records[3], table.records[1]}};
    EXPECT_EQ(identities(moved), QStringList({before[3], before[1]}));

    TaskTable edited = table;
    edited.records[1].task.name = QStringLiteral("上课");
    const QStringList after = identities(edited);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(after[3], before[3]);
}
