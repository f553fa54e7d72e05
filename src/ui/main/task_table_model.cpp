/*
 * Serves the task grid from texts copied out of the task table, not from the table itself. Until
 * the first reset() the grid holds just its empty last row, and a later change in the table shows
 * only after another reset(). markMissing() works on the copied rows, so it has to follow the
 * reset that made them.
 */
#include "task_table_model.h"

#include "core/task.h"
#include "core/task_grid_text.h"

#include <QColor>

namespace quorlin {

TaskTableModel::TaskTableModel(const TaskTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table)
{
}

void TaskTableModel::reset()
{
    beginResetModel();
    m_rows.clear();
    // The marks are kept by task number, and a number may belong to another task after the
    // rebuild, so they go with the old rows.
    m_missing.clear();
    for (int k = 1; k <= m_table.size(); ++k) {
        m_rows.append(taskGridRow(k, m_table.records[std::size_t(k - 1)]));
    }
    endResetModel();
}

void TaskTableModel::markMissing(int task)
{
    if (task < 1 || task > m_rows.size()) {
        return;
    }
    m_missing.insert(task);
    emit dataChanged(index(task - 1, 0), index(task - 1, kTaskGridColumns - 1),
                     {Qt::ForegroundRole});
}

int TaskTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size()) + 1;
}

int TaskTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kTaskGridColumns;
}

QVariant TaskTableModel::data(const QModelIndex& index, int role) const
{
    // With 3 tasks rowCount() is 4, and row 3, the empty one, has no entry in m_rows: it has to
    // leave here, before the lookup below.
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return m_rows[index.row()][index.column()];
    case Qt::TextAlignmentRole:
        return index.column() == 1 || index.column() == 2
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignCenter);
    case Qt::ForegroundRole:
        return m_missing.contains(index.row() + 1) ? QVariant(QColor(0x80, 0x80, 0x80))
                                                   : QVariant();
    default:
        return {};
    }
}

QVariant TaskTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    static const QStringList headers = taskGridHeaders();
    return headers.value(section);
}

} // namespace quorlin
