// The school calendar of the main window: its window, and the notice about the statutory days.
#include "main_window.h"

#include "calendar_window.h"
#include "core/calendar_files.h"
#include "settings_page.h"
#include "ui/common/window_focus.h"

#include <QComboBox>

namespace quorlin {

void MainWindow::connectCalendar()
{
    connect(&m_station, &Station::calendarNotice, m_settingsPage,
            &SettingsPage::showCalendarNotice);
    // On the panel too, which the caretaker sees every day, not only in the settings.
    connect(&m_station, &Station::calendarNotice, m_panel, &StatusPanelWidget::showCalendarNotice);
    connect(m_settingsPage, &SettingsPage::calendarRequested, this, &MainWindow::openCalendar);
}

void MainWindow::openCalendar()
{
    if (auto* open = findChild<CalendarWindow*>()) {
        bringToFront(open);
        return;
    }
    QStringList timetables;
    for (int i = 0; i < m_chooser->count(); ++i) {
        timetables.append(m_chooser->itemText(i));
    }
    std::vector<CalendarEntry> statutory;
    if (m_settings.values().statutoryHoliday) {
        StatutoryDays days = readStatutoryDays(m_programDir);
        statutory = std::move(days.official);
        statutory.insert(statutory.end(), days.computed.begin(), days.computed.end());
    }
    auto* window = new CalendarWindow(m_programDir, timetables, statutory, m_dialogs, this);
    window->setWindowFlag(Qt::Window);
    connect(window, &CalendarWindow::calendarChanged, &m_station, &Station::reloadCalendar);
    bringToFront(window);
}

} // namespace quorlin
