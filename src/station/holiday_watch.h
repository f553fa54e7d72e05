#pragma once

#include "services/calendar/holiday_updater.h"

#include <QObject>
#include <QString>

namespace quorlin {

class Clock;
class Engine;
class SettingsModel;

// Keeps the statutory holidays of an engine current, the same way in both programs: at start
// and when a day begins, the holiday site's file is fetched once due and the data's shortage
// checked; a fetched file reaches the engine's calendar at once.
class HolidayWatch : public QObject
{
    Q_OBJECT

public:
    HolidayWatch(const QString& programDir, Engine& engine, const SettingsModel& settings,
                 const Clock& clock, QObject* parent = nullptr);

    // At start; then by itself at the start of each day.
    void check();
    // The engine's calendar again from the files (after an edit of the school's calendar).
    void reloadCalendar();
    // What the caretaker should know about the statutory data; "" when nothing.
    const QString& notice() const { return m_notice; }

signals:
    // A line for the balloon or the console.
    void told(const QString& text);
    // The notice, at every check (the settings page and the office page show it).
    void noticeChecked(const QString& notice);

private:
    void checkShortage();

    QString m_programDir;
    Engine& m_engine;
    const SettingsModel& m_settings;
    const Clock& m_clock;
    HolidayUpdater m_updater;
    QString m_notice;
};

} // namespace quorlin
