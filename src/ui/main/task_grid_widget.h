#pragma once

#include "schedule/edges.h"

#include <QTableWidget>

namespace quorlin {

// The task grid 高级表格: the header is row 0, task k is row k, and one empty row always ends
// the grid. Rows are counted that way throughout; Qt's own row r is grid row r + 1.
class TaskGridWidget : public QTableWidget, public TaskGrid
{
    Q_OBJECT

public:
    explicit TaskGridWidget(QWidget* parent = nullptr);

    void ResetTaskGrid() override;
    void ShowTaskRow(int k, const TimetableRecord& record) override;
    void setCurrentCell(int row, int column) override;
    int currentRow() const override;
    void markRowMissing(int row) override;

    // Rows 1 … (rows − 2): neither the header nor the trailing empty row.
    bool isTaskRow(int row) const;
    // The hidden record header of a row.
    QString recordHeader(int row) const;

signals:
    void rowDoubleClicked();
    void menuRequested(const QPoint& globalPos);
};

} // namespace quorlin
