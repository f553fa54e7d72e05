#include "task_grid_widget.h"

#include "core/task_grid_text.h"
#include "task_table_model.h"

#include <QHeaderView>

namespace quorlin {

TaskGridWidget::TaskGridWidget(TaskTableModel* model, QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("高级表格"));
    setModel(model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    connect(this, &QTableView::doubleClicked, this, [this] { emit rowDoubleClicked(); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit menuRequested(viewport()->mapToGlobal(pos)); });
    connect(model, &QAbstractItemModel::modelReset, this, &TaskGridWidget::setUpColumns);
    setUpColumns();
}

void TaskGridWidget::setUpColumns()
{
    const QList<int> widths = taskGridWidths();
    for (int c = 0; c < kTaskGridColumns; ++c) {
        setColumnWidth(c, widths[c]);
    }
    setColumnHidden(kHeaderColumn, true);
}

void TaskGridWidget::selectTask(int task)
{
    if (task < 1 || task >= model()->rowCount()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    setCurrentIndex(model()->index(task - 1, 0));
}

int TaskGridWidget::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() + 1 : -1;
}

bool TaskGridWidget::isTaskRow(int row) const
{
    return row >= 1 && row <= model()->rowCount() - 1;
}

} // namespace quorlin
