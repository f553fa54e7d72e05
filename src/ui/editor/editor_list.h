#pragma once

#include <QTableWidget>

namespace quorlin {

// A list of the task editor: the header is row 0, items are rows 1 … n and one empty new row
// always follows them, so a list of n items counts n + 2 rows. Rows are counted that way here;
// Qt's own row r is list row r + 1.
class EditorList : public QTableWidget
{
    Q_OBJECT

public:
    explicit EditorList(QWidget* parent = nullptr);
    using QTableWidget::edit;

    // Clears the list and sets its columns (ResetEditorGrid).
    void reset(const QStringList& headers, const QList<int>& widths);

    int rows() const { return rowCount() + 1; }
    int itemRows() const { return rowCount() - 1; }
    bool isItemRow(int row) const { return row >= 1 && row <= itemRows(); }
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    // Writes the new row (its number in column 0) and appends a fresh new row.
    void appendItem(const QStringList& cellsFromColumn1);
    int cursorRow() const;
    void setCursor(int row, int column);
    // Exchanges the columns of two rows.
    void swapRows(int a, int b, int firstColumn, int lastColumn);
    // Deletes an item row, renumbers column 0 and puts the cursor on the row above.
    void deleteItem(int row);
    // The columns whose cells open an editor; none by default, as times and names change only
    // through the boxes and buttons that check them.
    void setEditableColumns(const QList<int>& columns) { m_editableColumns = columns; }

signals:
    void focused();

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    QList<int> m_editableColumns;
};

} // namespace quorlin
