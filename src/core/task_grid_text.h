#pragma once

#include "task.h"

#include <QStringList>

namespace quorlin {

// The task grid's 51 columns: texts of the header row and of a task row.
inline constexpr int kTaskGridColumns = 51;
inline constexpr int kHeaderColumn = 12; // hidden: the record header
inline constexpr int kFirstTimeColumn = 14;
inline constexpr int kShownTimes = 36;
// The zones a task plays in: last, so the columns before it stay where they always were.
inline constexpr int kZonesColumn = 50;

QStringList taskGridHeaders();
QList<int> taskGridWidths();

// The cells of row k for a record.
QStringList taskGridRow(int k, const TimetableRecord& record);

// Column 2: the first media item's last component, marked for a folder or several items.
QString mediaCaption(const Task& task);

} // namespace quorlin
