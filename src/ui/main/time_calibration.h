#pragma once

#include <QObject>

namespace quorlin {

class ClockSetter;
class SettingsModel;
class TimeFetcher;
class UserDialogs;

// "时间校对": sets the machine's clock from the NTP server, or from the time page when one is
// configured, and always says what came of it: accurate already, set, or why not (logged too). The fetch does
// not block the window; a busy cursor shows it is under way.
class TimeCalibration : public QObject
{
    Q_OBJECT

public:
    TimeCalibration(const SettingsModel& settings, ClockSetter& setter, UserDialogs& dialogs,
                    QObject* parent, int timeoutMs = 3000);

    void CalibrateClock();

    // A clock this close to the fetched time is left alone.
    static constexpr qint64 kAccurateMs = 500;
    // An offset as the messages show it: seconds with one decimal, without sign.
    static QString offsetText(qint64 offsetMs);

signals:
    // The calibration has ended, with or without a message.
    void finished();

private:
    void end(const QString& message);
    void fail(const QString& why);

    const SettingsModel& m_settings;
    ClockSetter& m_setter;
    UserDialogs& m_dialogs;
    TimeFetcher* m_fetcher;
    bool m_busy = false;
};

} // namespace quorlin
