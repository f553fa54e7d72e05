#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>

namespace quorlin {

struct TaskTable;

// The task grid's rows over the engine's task table: task k is row k − 1, and one empty row
// always ends the grid. Texts come from the grid-row functions; a task whose files are missing
// shows grey until the next reset.
class TaskTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    TaskTableModel(const TaskTable& table, QObject* parent);

    // Rebuilds every row from the table.
    void reset();
    void markMissing(int task);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TaskTable& m_table;
    QList<QStringList> m_rows;
    QSet<int> m_missing; // task numbers
};

} // namespace quorlin
