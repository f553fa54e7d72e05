#pragma once

#include "core/password_protection.h"
#include "core/settings_model.h"
#include "schedule/edges.h"
#include "schedule/engine.h"
#include "schedule/half_second_timer.h"
#include "schedule/sound_router.h"
#include "services/web/web_host.h"
#include "status_panel_widget.h"
#include "task_grid_widget.h"
#include "ui/common/media_picker.h"
#include "ui/editor/editor_session.h"
#include "ui/editor/task_editor_window.h"
#include "ui/tools/tools_window.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSystemTrayIcon;
class QTabWidget;

namespace quorlin {

class AudioOutputs;
class HistoryWindow;
class Autostart;
class ClockSetter;
class ConfigurationWatcher;
class HistoryRecorder;
class HolidayWatch;
class HistoryStore;
class LocationPicker;
class NetworkSoundGroup;
class WeatherService;
class ContextHelp;
class TimeCalibration;
class SongDesk;
class MainToolbar;
class SettingsPage;
class ShutdownBlock;
class TimetableNamesEditor;
class PlayerTransport;
class TaskMenu;
class TaskTableModel;
class TransportBar;
class UserDialogs;
struct LoadedConfiguration;
struct LoadedTimetable;

// What the main window is given: the program directory and the facilities that touch the
// machine, so tests can hand in fakes.
struct MainServices
{
    QString programDir;
    const Clock& clock;
    MediaPlayer& player;
    PlayerTransport& transport;
    Beeper& beeper;
    Power& power;
    Autostart& autostart;
    ShutdownBlock& shutdownBlock;
    ClockSetter& clockSetter;
    PasswordPrompt* prompt = nullptr; // null: the window's own input box
    UserDialogs* dialogs = nullptr;   // null: message boxes
    MediaPicker* picker = nullptr;    // null: file dialogs
    QString mpvOptions;               // extra options of the tools window's player
    AudioOutputs* audio = nullptr;    // null: no choice of sound output
};

// Quorlin's start window: toolbar, status panel, player bar, the pages, the tray icon and the
// rules for closing. It owns the engine, feeds it the loaded configuration, commands it and
// shows what it reports.
class MainWindow : public QWidget, public WeatherStarter, public WebHost
{
    Q_OBJECT

public:
    explicit MainWindow(const MainServices& services);
    ~MainWindow() override;

    // Starts the full configuration load on a worker thread, the scheduler's tick and the watch
    // on the settings and timetable files.
    void start();
    // The UI half of the full load, in one step on the UI thread.
    void applyConfiguration(const LoadedConfiguration& config);
    // The timetable part of the load, for the active timetable; false when its tasks are the same.
    bool reloadTimetable();

    void OpenTaskEditor(EditorMode mode, int page);
    void ShowContextHelp();
    void RegisterMainTooltips();

    // Brings the window back from the tray or the task bar to the front.
    void showAndRaise();

    Engine& engine() { return m_engine; }
    PasswordProtection& passwords() { return m_protection; }
    void showBalloon(const QString& text);
    // WeatherStarter
    void StartWeatherRefresh() override;
    WeatherService& weather() { return *m_weather; }
    const HistoryStore& history() const { return *m_history; }

    // WebHost: the office web page takes the chooser's and the settings page's paths; its login
    // stands for the password those ask for.
    QStringList timetableNames() const override;
    int activeTimetable() const override { return m_chooserIndex; }
    QString activateTimetable(int index) override;
    QString setTemporaryWeekday(int weekdayIndex) override;

signals:
    // The program is to end now.
    void quitRequested();
    // What the caretaker should know about the calendar's data (the office page shows it too).
    void calendarNotice(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    void connectEngine();
    void layoutControls();
    void onToolbarButton(int index);
    void toggleRunning();
    void exitFromToolbar();
    bool confirmExit();
    void quitNow();
    void onChooserChanged(int index);
    void runChooserHandler();
    // The chooser's selection becomes the active timetable of the grid and the engine; a failed
    // write of the choice is shown and returned.
    QString activateChosenTimetable();
    void onTrayActivated(int reason);
    bool hidesInsteadOfClosing() const;
    bool hideToTray();
    void connectTaskMenu();
    void deleteCurrentTask();
    void showHistory();
    void clearTimetable();
    void forcedExit();
    // The timetable part of a load, with a word when the file holds undecodable bytes.
    bool applyTimetable(LoadedTimetable loaded,
                        Engine::TableSource source = Engine::TableSource::Load);
    void restoreLocation();
    // The settings file changed on disk: its values reach the controls and the engine.
    void reloadSettings();
    void drawWeather(const QString& county, const QString& weather);
    // "未设置天气网站" in the weather picture, and once in the log, while no site is set and the
    // weather matters (a weather-rule task, or weather updates on).
    void showWeatherSiteState();
    // The help links lead to `site` when it is a web address, and are hidden otherwise.
    void showHelpSite(const QString& site);
    // The calendar: the window, the engine's copy and the daily update of the statutory days.
    void connectCalendar();
    void openCalendar();

    QString m_programDir;
    MainServices m_services;
    std::unique_ptr<PasswordPrompt> m_ownPrompt;
    std::unique_ptr<UserDialogs> m_ownDialogs;
    UserDialogs& m_dialogs;
    SettingsModel m_settings;
    PasswordProtection m_protection;

    StatusPanelWidget* m_panel = new StatusPanelWidget(this);
    TaskTableModel* m_tasks = nullptr;
    TaskGridWidget* m_grid = nullptr;
    MainToolbar* m_toolbar = nullptr;
    TransportBar* m_transportBar = nullptr;
    QLabel* m_weatherPicture = nullptr;
    QLabel* m_clockLabel = nullptr;
    QComboBox* m_chooser = nullptr;
    QTabWidget* m_pages = nullptr;
    QCheckBox* m_tempPlay = nullptr;
    QPlainTextEdit* m_helpText = nullptr;
    QLabel* m_helpLink = nullptr;
    QLabel* m_homeLink = nullptr;
    ContextHelp* m_help = nullptr;
    SongDesk* m_songDesk = nullptr;
    TimeCalibration* m_calibration = nullptr;
    SettingsPage* m_settingsPage = nullptr;
    NetworkSoundGroup* m_networkSound = nullptr;
    TimetableNamesEditor* m_namesEditor = nullptr;
    TaskMenu* m_menu = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<MediaPicker> m_ownPicker;
    MediaPicker& m_picker;
    EditorSession m_editorSession;
    QPointer<TaskEditorWindow> m_editor;
    QPointer<ToolsWindow> m_tools;
    QPointer<HistoryWindow> m_historyWindow;
    QWidget* m_settingsContent = nullptr; // the settings page inside its scroll area
    std::unique_ptr<SpeechEngine> m_speech;
    CutterPage::Marks m_cutterMarks;

    WeatherService* m_weather;
    LocationPicker* m_location = nullptr;
    bool m_toldNoWeatherSite = false;
    SoundRouter m_sound;
    Engine m_engine;
    HalfSecondTimer m_timer;
    QFutureWatcher<LoadedConfiguration>* m_loading = nullptr;
    ConfigurationWatcher* m_fileWatch = nullptr;
    std::unique_ptr<HistoryStore> m_history;
    HolidayWatch* m_holidays = nullptr;
    HistoryRecorder* m_recorder = nullptr;

    int m_chooserIndex = 0; // the active timetable's entry, restored after a refused change
    bool m_quitting = false;
};

} // namespace quorlin
