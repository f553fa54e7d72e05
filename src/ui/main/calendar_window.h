#pragma once

#include "core/school_calendar.h"

#include <QDialog>

#include <vector>

class QCalendarWidget;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTimeEdit;

namespace quorlin {

class UserDialogs;

// "校历": the school's own calendar (breaks, school days that ring another weekday, days on
// another timetable, silent hours) over a month view that colours them together with the statutory days. Each
// change is saved at once; a failed save is shown and the list goes back to what is stored.
class CalendarWindow : public QDialog
{
    Q_OBJECT

public:
    // timetables: the names the timetable chooser offers; statutory: the statutory entries that
    // count now (none while the option is off), shown but not edited here.
    CalendarWindow(QString programDir, QStringList timetables, std::vector<CalendarEntry> statutory,
                   UserDialogs& dialogs, QWidget* parent);

signals:
    // The school's calendar file changed.
    void calendarChanged();

private:
    enum class Change { Add, Modify, Delete };
    void apply(Change change);
    // The entry the editors describe, or nullopt after telling the user why not.
    std::optional<CalendarEntry> editedEntry();
    std::optional<SilentSpan> editedSilence();
    bool silentKindChosen() const;
    void showEntry(int row);
    void fill();
    void colourMonth();

    QString m_programDir;
    std::vector<CalendarEntry> m_statutory;
    std::vector<CalendarEntry> m_school;
    std::vector<SilentSpan> m_silences; // listed after the entries
    UserDialogs& m_dialogs;
    QCalendarWidget* m_month = nullptr;
    QTableWidget* m_list = nullptr;
    QDateEdit* m_first = nullptr;
    QDateEdit* m_last = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_weekday = nullptr;
    QComboBox* m_timetable = nullptr;
    QLineEdit* m_note = nullptr;
    QTimeEdit* m_silentFrom = nullptr;
    QTimeEdit* m_silentTo = nullptr;
    QString m_readProblems; // what the file holds that cannot be read, kept on every save
    QLabel* m_problems = nullptr;
};

} // namespace quorlin
