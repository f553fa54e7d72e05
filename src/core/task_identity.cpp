#include "task_identity.h"

#include <QCryptographicHash>
#include <QHash>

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
    return taskIdentities(table).value(k - 1);
}

QStringList taskIdentities(const TaskTable& table)
{
    // Identical tasks have one digest (the zones are not in it): they are told apart by their
    // place among each other.
    QHash<QString, int> seen;
    QStringList ids;
    ids.reserve(table.size());
    for (int k = 1; k <= table.size(); ++k) {
        const QString id = digest(table.task(k));
        const int same = ++seen[id];
        ids.append(same == 1 ? id : id + u'-' + QString::number(same));
    }
    return ids;
}

} // namespace quorlin
