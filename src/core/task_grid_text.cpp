/*
 * Builds the texts and widths of the task grid. Headers, widths and row cells are made separately
 * but share one column order: three leading columns, seven weekdays, four rule columns, the times
 * and last the zones. A column added or moved in one of them has to change in the others and in
 * the header's column constants.
 */
#include "task_grid_text.h"

#include "clock_text.h"
#include "media_path.h"
#include "zones.h"

namespace quorlin {
namespace {

const QString kTick = QStringLiteral("√");

} // namespace

QStringList taskGridHeaders()
{
    QStringList headers = {QStringLiteral("序号"), QStringLiteral("名称"),
                           QStringLiteral("音 乐 或 目 录")};
    for (int day = 0; day < 7; ++day) {
        headers.append(weekdayName(day));
    }
    headers << QStringLiteral("循环") << QStringLiteral("天气") << QStringLiteral("方式")
            << QStringLiteral("播放时长");
    for (int j = 1; j <= kShownTimes; ++j) {
        headers.append(QStringLiteral("时间%1").arg(j));
    }
    headers.append(QStringLiteral("分区"));
    return headers;
}

QList<int> taskGridWidths()
{
    // Fourteen fixed widths, 36 times and the zones make the 51 columns; the 0 at index 12 hides
    // the record header.
    QList<int> widths = {45, 100, 300, 30, 30, 30, 30, 30, 30, 30, 45, 45, 0, 90};
    widths.append(QList<int>(kShownTimes, 90));
    widths.append(110);
    return widths;
}

QString mediaCaption(const Task& task)
{
    constexpr QStringView kPathEnd = u"<pathend>";
    // A task whose items all went to the rain list is named after its first rain item.
    const QString& paths = hasPathItems(task.paths) ? task.paths : task.rainPaths;
    QString caption = firstEntryName(paths);
    // End marks are counted over both lists, so one normal item plus one rain item already reads
    // as several files.
    if ((task.paths + task.rainPaths).count(kPathEnd) > 1) {
        caption += QStringLiteral("... （多个文件）");
    } else if (isFolderPath(caption)) {
        caption += QStringLiteral(" (目录)");
    }
    return caption;
}

QStringList taskGridRow(int k, const TimetableRecord& record)
{
    const Task& task = record.task;
    QStringList cells(kTaskGridColumns);
    cells[0] = QString::number(k);
    cells[1] = task.name;
    cells[2] = mediaCaption(task);
    for (int day = 1; day <= 7; ++day) {
        // Day 1, Sunday, lands in cell 3 and day 7 in cell 9.
        cells[2 + day] = task.weekdays[std::size_t(day)] == 1 ? kTick : QString();
    }
    cells[10] = QString::number(task.loopCount);
    cells[11] = task.weatherRule == 1 ? kTick : QString();
    cells[kHeaderColumn] = record.header;
    cells[13] =
        task.playLimitSeconds > 0 ? FormatClock(task.playLimitSeconds) : QStringLiteral("0");
    for (const ListedTime& time : record.listedTimes) {
        // Position 1 goes to cell 14 and position 36 to cell 49. Without this check position 37
        // would hit the zones cell and later ones would run past the row.
        if (time.position <= kShownTimes) {
            cells[kFirstTimeColumn - 1 + time.position] = FormatClock(time.seconds);
        }
    }
    cells[kZonesColumn] = zonesCaption(task.zones);
    return cells;
}

} // namespace quorlin
