/*
 * Keeps the zones chosen for tasks in a small text file next to the timetable. Reading parses it
 * into a map from task identity to zones and then hands each task its entry; writing computes the
 * same identities and lists the tasks that have zones. The table must therefore hold its final
 * tasks before either call, since a changed task no longer matches its old line.
 */
#include "task_zones.h"

#include "gbk_text.h"
#include "log.h"
#include "task_identity.h"
#include "zones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace quorlin {
namespace {

constexpr qint64 kLargestFile = 1024 * 1024; // far above a timetable's worth of lines
constexpr int kMostZonesOfATask = 64;
const QString kSection = QStringLiteral("[分区]");

QHash<QString, ZoneChoice> parse(const QString& text)
{
    QHash<QString, ZoneChoice> byTask;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(u'=');
        // Drops blank lines, the section line, lines with nothing before "=" and those starting
        // with ";".
        if (eq <= 0 || line.startsWith(u';')) {
            continue;
        }
        ZoneChoice zones;
        for (const QString& name : line.mid(eq + 1).split(u';')) {
            const QString zone = name.trimmed();
            // Repeated names are stored once, and names beyond the 64th are ignored.
            if (!zone.isEmpty() && !zones.contains(zone) && zones.size() < kMostZonesOfATask) {
                zones.append(zone);
            }
        }
        // When an identity appears twice, the later line replaces the earlier one.
        byTask.insert(line.left(eq).trimmed(), zones);
    }
    return byTask;
}

} // namespace

QString taskZonesPath(const QString& timetablePath)
{
    const QFileInfo info(timetablePath);
    // Only the last suffix is replaced: "a.b.INI" gives "a.b.分区".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".分区"));
}

void readTaskZones(const QString& timetablePath, TaskTable& table)
{
    const QString path = taskZonesPath(timetablePath);
    // The early returns here and below leave the zones already in the table as they are.
    if (!QFileInfo::exists(path)) {
        return;
    }
    if (QFileInfo(path).size() > kLargestFile) {
        qCWarning(logCore).noquote() << "task zones file too large, every task plays in every zone:"
                                    << path;
        return;
    }
    const auto bytes = readWholeFile(path);
    if (!bytes) {
        qCWarning(logCore).noquote() << "task zones file cannot be read, every task plays in every zone:"
                                    << path;
        return;
    }
    const QHash<QString, ZoneChoice> byTask = parse(decodeStored(*bytes).text);
    const QStringList ids = taskIdentities(table);
    for (int k = 1; k <= table.size(); ++k) {
        // An identity missing from the map yields an empty list, which means every zone and
        // overwrites what the task held.
        table.records[std::size_t(k - 1)].task.zones = byTask.value(ids.value(k - 1));
    }
}

WriteResult writeTaskZones(const QString& timetablePath, const TaskTable& table)
{
    QString text;
    const QStringList ids = taskIdentities(table);
    for (int k = 1; k <= table.size(); ++k) {
        if (const ZoneChoice& zones = table.task(k).zones; !zones.isEmpty()) {
            text += ids.value(k - 1) + u'=' + zones.join(u';') + QStringLiteral("\r\n");
        }
    }
    const QString path = taskZonesPath(timetablePath);
    if (text.isEmpty()) {
        // With no zones to keep, a file left in place would bring old choices back at the next
        // read, so failing to delete it is reported; a file that does not exist is no error.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            return {QStringLiteral("无法删除分区文件 %1").arg(path)};
        }
        return {};
    }
    return writeFileAtomically(path, encodeStored(kSection + QStringLiteral("\r\n") + text));
}

} // namespace quorlin
