/*
 * A table addressed by row numbers that start at 1, while Qt's own start at 0: the methods here
 * subtract one on the way in and add one on the way out. Column 0 holds each item's number, which
 * appending writes and deleting renews.
 */
#include "editor_list.h"

#include <QHeaderView>

namespace quorlin {

EditorList::EditorList(QWidget* parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTabKeyNavigation(false); // Tab leaves the list for the next control; arrows move in it
}

// Clearing drops the cells and headers but keeps the dimensions, so both counts are set anew. A
// width of 0 hides its column, and any other width shows again one that an earlier call hid.
void EditorList::reset(const QStringList& headers, const QList<int>& widths)
{
    clear();
    setColumnCount(int(headers.size()));
    setRowCount(1);
    setHorizontalHeaderLabels(headers);
    for (int c = 0; c < widths.size(); ++c) {
        setColumnWidth(c, widths[c]);
        setColumnHidden(c, widths[c] == 0);
    }
}

// A cell never written has no item and reads as empty text.
QString EditorList::text(int row, int column) const
{
    const QTableWidgetItem* cell = item(row - 1, column);
    return cell ? cell->text() : QString();
}

void EditorList::setText(int row, int column, const QString& text)
{
    QTableWidgetItem* cell = item(row - 1, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row - 1, column, cell);
    }
    cell->setText(text);
}

// The given cells start at column 1, after the number. setText creates the missing items, and a
// further table row is added once this one is filled.
void EditorList::appendItem(const QStringList& cellsFromColumn1)
{
    const int row = rows() - 1; // the new row
    setText(row, 0, QString::number(row));
    for (int c = 0; c < cellsFromColumn1.size(); ++c) {
        setText(row, c + 1, cellsFromColumn1[c]);
    }
    setRowCount(rowCount() + 1);
}

int EditorList::cursorRow() const
{
    const int row = currentRow();
    return row < 0 ? -1 : row + 1;
}

// A row below 1 means no cursor at all: current cell and selection are both dropped.
void EditorList::setCursor(int row, int column)
{
    if (row < 1) {
        setCurrentCell(-1, -1);
        clearSelection();
        return;
    }
    setCurrentCell(row - 1, column);
}

// Swaps text only, with both end columns included. Starting at column 1 leaves the row numbers in
// place.
void EditorList::swapRows(int a, int b, int firstColumn, int lastColumn)
{
    for (int c = firstColumn; c <= lastColumn; ++c) {
        const QString t = text(a, c);
        setText(a, c, text(b, c));
        setText(b, c, t);
    }
}

// The rows below move up, so the numbers are rewritten from 1. Deleting row 3 puts the cursor on
// row 2; deleting row 1 leaves none.
void EditorList::deleteItem(int row)
{
    removeRow(row - 1);
    for (int r = 1; r <= itemRows(); ++r) {
        setText(r, 0, QString::number(r));
    }
    setCursor(row - 1, 0);
}

// Whatever the trigger, no editor opens in a column outside the editable set.
bool EditorList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    return m_editableColumns.contains(index.column()) && QTableWidget::edit(index, trigger, event);
}

void EditorList::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    emit focused();
}

} // namespace quorlin
