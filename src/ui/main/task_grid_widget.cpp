/*
 * Shows the task model's rows, with a centred hint while there is no task, and passes double
 * clicks and menu requests on as signals. Callers count tasks from 1 while the model counts rows
 * from 0 and ends with an empty one; selectTask(), currentRow() and isTaskRow() bridge the two. A
 * model reset runs setUpColumns(), which reapplies widths, hidden columns and the hint.
 */
#include "task_grid_widget.h"

#include "core/task_grid_text.h"
#include "task_table_model.h"

#include <QHeaderView>
#include <QLabel>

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
    m_emptyHint = new QLabel(
        QStringLiteral("还没有任务：点“新增”或“向导”添加第一个铃声，或按F1查看帮助"), viewport());
    m_emptyHint->setObjectName(QStringLiteral("标签_空作息表"));
    m_emptyHint->setStyleSheet(QStringLiteral("color: #505050; font-size: 15px;"));
    m_emptyHint->setAttribute(Qt::WA_TransparentForMouseEvents); // the grid's menu still opens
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
    setColumnHidden(kZonesColumn, !m_zonesShown);
    placeEmptyHint();
}

void TaskGridWidget::showZones(bool shown)
{
    // Kept for setUpColumns(), which shows or hides the column again after a model reset.
    m_zonesShown = shown;
    // Beside the media, where it is read with the task, not behind the 36 times.
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(kZonesColumn), 3);
    setColumnHidden(kZonesColumn, !shown);
}

void TaskGridWidget::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeEmptyHint();
}

void TaskGridWidget::placeEmptyHint()
{
    // The trailing empty row counts too, so a single row means no task.
    m_emptyHint->setVisible(model()->rowCount() <= 1);
    m_emptyHint->adjustSize();
    m_emptyHint->move(std::max(0, (viewport()->width() - m_emptyHint->width()) / 2),
                      rowHeight(0) * 2 + 20); // below the row a new task would take
}

void TaskGridWidget::selectTask(int task)
{
    // With 3 tasks the model has 4 rows: tasks 1 to 3 are accepted and become model rows 0 to 2,
    // while 4 is the empty row and clears the cursor.
    if (task < 1 || task >= model()->rowCount()) {
        clearSelection();
        // Clearing the selection alone would leave a current index for currentRow() to report.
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
