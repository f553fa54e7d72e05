#include "task_identity.h"

#include <QCryptographicHash>

namespace quorlin {
namespace {

QString digest(const Task& task)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const QString& text) {
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1)); // no field can run into the next
    };
    add(task.name);
    add(QString::number(task.loopCount));
    add(QString::number(task.playLimitSeconds));
    add(QString::number(task.weatherRule));
    for (const int day : task.weekdays) {
        add(QString::number(day));
    }
    for (const int second : task.times) {
        add(QString::number(second));
    }
    add(task.paths);
    add(task.rainPaths);
    return QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace

QString taskIdentity(const TaskTable& table, int k)
{
    // The zones are kept by identity, so they are not part of it.
    Task task = table.task(k);
    int same = 1;
    for (int j = 1; j < k; ++j) {
        task.zones = table.task(j).zones;
        same += table.task(j) == task ? 1 : 0;
    }
    const QString id = digest(task);
    return same == 1 ? id : id + u'-' + QString::number(same);
}

} // namespace quorlin
