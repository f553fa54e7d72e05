// The school calendar of the main window: its window, the engine's copy of it and the daily
// update of the statutory holidays.
#include "main_window.h"

#include "calendar_window.h"
#include "core/calendar_files.h"
#include "schedule/clock.h"
#include "services/calendar/holiday_updater.h"
#include "settings_page.h"
#include "ui/common/window_focus.h"

#include <QComboBox>

namespace quorlin {

void MainWindow::connectCalendar()
{
    m_holidays = new HolidayUpdater(m_programDir, this);
    connect(m_holidays, &HolidayUpdater::updated, this, [this] {
        reloadCalendar();
        showBalloon(QStringLiteral("法定节假日已更新"));
        const QString shortage = checkStatutoryData(m_programDir, m_services.clock.now().date());
        m_settingsPage->showCalendarNotice(shortage);
        emit calendarNotice(shortage);
    });
    connect(m_holidays, &HolidayUpdater::failed, this, [this](const QString& why) {
        showBalloon(QStringLiteral("法定节假日没有更新，仍用原有的：") + why);
    });
    connect(&m_engine, &Engine::dayBegan, this, &MainWindow::updateHolidays);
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
    connect(window, &CalendarWindow::calendarChanged, this, &MainWindow::reloadCalendar);
    bringToFront(window);
}

void MainWindow::reloadCalendar()
{
    m_engine.setCalendar(loadDayCalendar(m_programDir, m_settings.values().statutoryHoliday));
}

void MainWindow::updateHolidays()
{
    const QDate today = m_services.clock.now().date();
    QString shortage;
    if (m_settings.values().statutoryHoliday) {
        m_holidays->updateIfDue(m_settings.holidaySite(), today);
        shortage = checkStatutoryData(m_programDir, today);
    }
    m_settingsPage->showCalendarNotice(shortage);
    emit calendarNotice(shortage);
    if (!shortage.isEmpty()) {
        showBalloon(shortage); // at start and once a day
    }
}

} // namespace quorlin
