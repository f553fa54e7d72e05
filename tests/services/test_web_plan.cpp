/*
 * Checks how the plan for a day is joined with the history of bells rung. A timetable is written
 * and loaded, a bell is recorded under its task's identity, the file is rewritten without an
 * earlier task, and the plan is asked for the same date. The record must be made from the first
 * table, before the rewrite.
 */
#include "core/configuration.h"
#include "core/gbk_text.h"
#include "core/task_identity.h"
#include "services/history/history_store.h"
#include "services/web/web_api.h"
#include "services/web/web_snapshot.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

// Takes tasks as "name HH:mm:ss" and replaces the file, so a second call acts as an edit of the
// timetable.
void writeTimetable(const QTemporaryDir& home, const QStringList& tasks)
{
    QString text;
    for (const QString& task : tasks) {
        const QStringList nameAndTime = task.split(u' ');
        text += "<start 1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=1;1;1;1;1;1;1;\r\n时间=" +
                nameAndTime[1] + ";\r\n名称=" + nameAndTime[0] +
                "\r\n路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode>\r\n路径2=\r\n<End>\r\n";
    }
    QFile file(home.filePath("春季作息表.INI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeStored(text));
}

} // namespace

// The office page marks a bell rung by the task that rang, not by its row: a task deleted above
// it after the bell leaves the mark where it belongs.
TEST(WebPlan, ARungBellStaysMarkedOnItsTaskWhenAnEarlierTaskIsDeleted)
{
    QTemporaryDir home;
    writeTimetable(home, {"早读 07:30:00", "上课铃声 08:00:00", "午休 12:00:00"});
    const TaskTable table = LoadConfiguration(home.path()).timetable.table;
    HistoryStore history(home.path());
    // Rows count from 1, so 2 is 上课铃声 in the table as loaded.
    history.record({QDateTime(QDate(2026, 12, 14), QTime(8, 0)), HistoryKind::Rang, 2,
                    QStringLiteral("上课铃声"), QString(), QStringLiteral("春季作息表"), 12,
                    QString(), taskIdentity(table, 2)});
    history.flush();

    // 上课铃声 moves up to row 1 and 午休 takes row 2; matching by row would mark 12:00:00 instead.
    writeTimetable(home, {"上课铃声 08:00:00", "午休 12:00:00", "晚读 18:00:00"});
    const WebSnapshot snapshot;
    const WebApi api(snapshot, history, home.path());
    const ApiReply plan = api.get(QStringLiteral("plan"), QUrlQuery(QStringLiteral("date=2026-12-14")));
    ASSERT_EQ(plan.status, 200);
    QStringList rung;
    for (const QJsonValue f : plan.body[QStringLiteral("firings")].toArray()) {
        if (f[QStringLiteral("rung")].toBool()) {
            rung.append(f[QStringLiteral("time")].toString() + u' ' + f[QStringLiteral("name")].toString());
        }
    }
    EXPECT_EQ(rung, QStringList({"08:00:00 上课铃声"}));
}
