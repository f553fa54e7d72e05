/*
 * Ties the holiday updater to the engine's calendar and to the notice shown to the caretaker.
 * Engine::dayBegan runs check(), which may start an update and judges the data already there; the
 * updater's answer comes by signal, and a new file is loaded into the engine and judged again.
 */
#include "holiday_watch.h"

#include "core/calendar_files.h"
#include "core/settings_model.h"
#include "schedule/clock.h"
#include "schedule/engine.h"

namespace quorlin {

HolidayWatch::HolidayWatch(const QString& programDir, Engine& engine,
                           const SettingsModel& settings, const Clock& clock, QObject* parent)
    : QObject(parent), m_programDir(programDir), m_engine(engine), m_settings(settings),
      m_clock(clock), m_updater(programDir)
{
    connect(&m_updater, &HolidayUpdater::updated, this, [this] {
        reloadCalendar();
        emit told(QStringLiteral("法定节假日已更新"));
        checkShortage(); // the new file may reach further
    });
    connect(&m_updater, &HolidayUpdater::failed, this, [this](const QString& why) {
        emit told(QStringLiteral("法定节假日没有更新，仍用原有的：") + why);
    });
    connect(&engine, &Engine::dayBegan, this, &HolidayWatch::check);
}

void HolidayWatch::check()
{
    // With statutory holidays turned off nothing is fetched, and checkShortage() empties the
    // notice.
    if (m_settings.values().statutoryHoliday) {
        m_updater.updateIfDue(m_settings.holidaySite(), m_clock.now().date());
    }
    checkShortage();
    if (!m_notice.isEmpty()) {
        emit told(m_notice); // at start and once a day, while the data does not reach far enough
    }
}

void HolidayWatch::reloadCalendar()
{
    m_engine.setCalendar(loadDayCalendar(m_programDir, m_settings.values().statutoryHoliday));
}

void HolidayWatch::checkShortage()
{
    m_notice = m_settings.values().statutoryHoliday
                   ? checkStatutoryData(m_programDir, m_clock.now().date())
                   : QString();
    // Sent even when the notice is empty, so that a view can drop the one it showed before.
    emit noticeChecked(m_notice);
}

} // namespace quorlin
