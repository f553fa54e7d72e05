#pragma once

#include "services/history/history_event.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;

namespace quorlin {

class MediaPicker;
class UserDialogs;

// "播放记录": what rang on a chosen day, how late, and what did not and why, with a summary line
// and an export of the shown rows to a CSV file a spreadsheet opens.
class HistoryWindow : public QDialog
{
    Q_OBJECT

public:
    HistoryWindow(QString programDir, MediaPicker& picker, UserDialogs& dialogs, QWidget* parent);

    void showDay(const QDate& day);
    void exportShownRows();

private:
    void fillTable();

    QString m_programDir;
    MediaPicker& m_picker;
    UserDialogs& m_dialogs;
    QDateEdit* m_day = nullptr;
    QComboBox* m_filter = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_summary = nullptr;
    std::vector<HistoryEvent> m_events;
};

} // namespace quorlin
