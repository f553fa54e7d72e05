#include "task_grid_widget.h"

#include "core/task.h"
#include "core/task_grid_text.h"

#include <QHeaderView>

namespace quorlin {

TaskGridWidget::TaskGridWidget(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("高级表格"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    connect(this, &QTableWidget::cellDoubleClicked, this, [this] { emit rowDoubleClicked(); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit menuRequested(viewport()->mapToGlobal(pos)); });
    ResetTaskGrid();
}

void TaskGridWidget::ResetTaskGrid()
{
    clear();
    setColumnCount(kTaskGridColumns);
    setRowCount(1);
    setHorizontalHeaderLabels(taskGridHeaders());
    const QList<int> widths = taskGridWidths();
    for (int c = 0; c < kTaskGridColumns; ++c) {
        setColumnWidth(c, widths[c]);
    }
    setColumnHidden(kHeaderColumn, true);
}

void TaskGridWidget::ShowTaskRow(int k, const TimetableRecord& record)
{
    const QStringList cells = taskGridRow(k, record);
    const int row = k - 1;
    for (int c = 0; c < kTaskGridColumns; ++c) {
        if (!cells[c].isEmpty()) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 1 || c == 2 ? Qt::AlignLeft | Qt::AlignVCenter
                                                    : Qt::AlignCenter);
            setItem(row, c, item);
        }
    }
    setRowCount(k + 1);
}

void TaskGridWidget::setCurrentCell(int row, int column)
{
    if (row < 1 || column < 0) {
        setCurrentItem(nullptr);
        clearSelection();
        QTableWidget::setCurrentCell(-1, -1);
        return;
    }
    QTableWidget::setCurrentCell(row - 1, column);
}

int TaskGridWidget::currentRow() const
{
    const int row = QTableWidget::currentRow();
    return row < 0 ? -1 : row + 1;
}

void TaskGridWidget::markRowMissing(int row)
{
    if (!isTaskRow(row)) {
        return;
    }
    for (int c = 0; c < columnCount(); ++c) {
        if (QTableWidgetItem* cell = item(row - 1, c)) {
            cell->setForeground(QColor(0x80, 0x80, 0x80));
        }
    }
}

bool TaskGridWidget::isTaskRow(int row) const
{
    return row >= 1 && row <= rowCount() - 1;
}

QString TaskGridWidget::recordHeader(int row) const
{
    const QTableWidgetItem* cell = item(row - 1, kHeaderColumn);
    return cell ? cell->text() : QString();
}

} // namespace quorlin
