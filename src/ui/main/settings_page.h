#pragma once

#include "core/settings_values.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quorlin {

class Autostart;
class Engine;
class PasswordProtection;
class SettingsModel;
class ShutdownBlock;
class Station;
class UserDialogs;
struct WriteResult;

// Page 3 "设置": the switches of the program. Each handler writes its key the moment the user
// changes its control and tells the engine (the station applies what follows from the settings
// themselves); a write that fails is shown and its control goes back as it was. Putting the
// controls into their saved state runs no handler.
class SettingsPage : public QObject
{
    Q_OBJECT

public:
    struct Edges
    {
        Station& station;
        PasswordProtection& protection;
        Autostart& autostart;
        ShutdownBlock& shutdownBlock;
        UserDialogs& dialogs;
        QString program; // this program's executable, for the autostart entry
        QString shutdownReason;
    };

    SettingsPage(QWidget* page, Edges edges);

    // The controls as the full configuration load sets them.
    void applySettings(const SettingsValues& values);
    // What the caretaker should know about the calendar's data (shown on "校历设置"); "" = all well.
    void showCalendarNotice(const QString& text);

    bool toTray() const;
    bool blockShutdown() const;
    bool weatherUpdateOn() const;
    WeatherWords forbiddenWeather() const;
    // The location lists 组合框_省, 组合框_市, 组合框_县.
    QComboBox* province() const { return m_province; }
    QComboBox* city() const { return m_city; }
    QComboBox* county() const { return m_county; }

signals:
    // "时间校对" was pressed.
    void calibrateRequested();
    // "校历设置" was pressed.
    void calendarRequested();
    // The password box wrote the settings file itself, outside the settings model.
    void passwordStored();
    // Password protection was turned on (a new password set) or off.
    void passwordProtectionChanged(bool on);

private:
    void build(QWidget* page);
    void onAutostart(bool ticked);
    void onBlockShutdown(bool ticked);
    void onAutoShutdown(bool ticked);
    void onSignal(bool ticked);
    void onPassword(bool ticked);
    void onStatutoryHoliday(bool ticked);
    void onWeatherUpdate(bool ticked);
    void onWeatherWords();
    // False, after telling the user, when the write failed.
    bool stored(const WriteResult& written);
    SettingsModel& settings();
    Engine& engine();

    Edges m_edges;
    QCheckBox* m_autostart = nullptr;
    QCheckBox* m_toTray = nullptr;
    QCheckBox* m_blockShutdown = nullptr;
    QCheckBox* m_autoShutdown = nullptr;
    QLineEdit* m_hours = nullptr;
    QLineEdit* m_minutes = nullptr;
    QLineEdit* m_seconds = nullptr;
    QCheckBox* m_signal = nullptr;
    QLineEdit* m_signalSeconds = nullptr;
    QCheckBox* m_password = nullptr;
    QCheckBox* m_startPage = nullptr;
    QCheckBox* m_holiday = nullptr;
    QPushButton* m_calendarButton = nullptr;
    QCheckBox* m_weatherUpdate = nullptr;
    QComboBox* m_period = nullptr;
    QCheckBox* m_words[5] = {};
    QComboBox* m_tempWeekday = nullptr;
    QComboBox* m_province = nullptr;
    QComboBox* m_city = nullptr;
    QComboBox* m_county = nullptr;
};

} // namespace quorlin
