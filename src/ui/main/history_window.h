#pragma once

#include "services/history/history_event.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;

namespace quorlin {

class HistoryStore;
class MediaPicker;
class UserDialogs;

// "播放记录": what rang on a chosen day, how late, and what did not and why, with a summary line
// and an export of the shown rows to a CSV file a spreadsheet opens. With the running store it
// follows each event as it is recorded.
class HistoryWindow : public QDialog
{
    Q_OBJECT

public:
    // store: null before the engine has started (the day is then read from the file alone).
    HistoryWindow(QString programDir, const HistoryStore* store, MediaPicker& picker,
                  UserDialogs& dialogs, QWidget* parent);

    void showDay(const QDate& day);
    void exportShownRows();

private:
    void fillTable();
    void addEvent(const HistoryEvent& event);
    void showSummary();

    QString m_programDir;
    const HistoryStore* m_store;
    MediaPicker& m_picker;
    UserDialogs& m_dialogs;
    QDateEdit* m_day = nullptr;
    QComboBox* m_filter = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_summary = nullptr;
    std::vector<HistoryEvent> m_events;
};

} // namespace quorlin
