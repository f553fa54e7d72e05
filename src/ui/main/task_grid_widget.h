#pragma once

#include <QTableView>

class QLabel;

namespace quorlin {

class TaskTableModel;

// The task grid 高级表格 over the task table's model. The header is row 0, task k is row k and
// one empty row always ends the grid; rows are counted that way throughout. An empty timetable
// shows how to add its first task.
class TaskGridWidget : public QTableView
{
    Q_OBJECT

public:
    explicit TaskGridWidget(TaskTableModel* model, QWidget* parent = nullptr);

    // Puts the cursor on task k's row; -1 clears it.
    void selectTask(int task);
    // The row under the cursor, or -1.
    int currentRow() const;
    // Rows 1 … (rows − 2): neither the header nor the trailing empty row.
    bool isTaskRow(int row) const;
    // The zones column shows for a school that has zones.
    void showZones(bool shown);

signals:
    void rowDoubleClicked();
    void menuRequested(const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpColumns();
    void placeEmptyHint();

    QLabel* m_emptyHint; // how to begin, while the timetable has no task
    bool m_zonesShown = false;
};

} // namespace quorlin
