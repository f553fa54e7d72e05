#pragma once

#include "core/password_protection.h"
#include "core/settings_model.h"
#include "schedule/edges.h"
#include "schedule/engine.h"
#include "station/station.h"
#include "status_panel_widget.h"
#include "task_grid_widget.h"
#include "ui/common/media_picker.h"
#include "ui/editor/editor_session.h"
#include "ui/editor/task_editor_window.h"
#include "ui/tools/tools_window.h"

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
class LiveControl;
class Autostart;
class ClockSetter;
class LocationPicker;
class NetworkSoundGroup;
class ContextHelp;
class TimeCalibration;
class SongDesk;
class SoundSources;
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

// What the main window is given beside the station: the facilities only windows use, so tests
// can hand in fakes.
struct MainServices
{
    PlayerTransport& transport; // the player bar's pause, seek and volume
    Autostart& autostart;
    ShutdownBlock& shutdownBlock;
    ClockSetter& clockSetter;
    PasswordPrompt* prompt = nullptr; // null: the window's own input box
    UserDialogs* dialogs = nullptr;   // null: message boxes
    MediaPicker* picker = nullptr;    // null: file dialogs
    QString mpvOptions;               // extra options of the tools window's player
    AudioOutputs* audio = nullptr;    // null: no choice of sound output
    SoundSources* microphones = nullptr; // null: only the default microphone
};

// Quorlin's start window: toolbar, status panel, player bar, the pages, the tray icon and the
// rules for closing. It shows what the station and its engine report and commands them.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    MainWindow(Station& station, const MainServices& services);
    ~MainWindow() override;

    void OpenTaskEditor(EditorMode mode, int page);
    void ShowContextHelp();
    void RegisterMainTooltips();

    // Brings the window back from the tray or the task bar to the front.
    void showAndRaise();

    PasswordProtection& passwords() { return m_protection; }
    void showBalloon(const QString& text);

signals:
    // The program is to end now.
    void quitRequested();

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
    // The chooser's selection becomes the active timetable; a failed write of the choice is
    // shown and the chooser goes back.
    void activateChosenTimetable();
    // The chooser shows entry `index` as the active timetable.
    void showChosenTimetable(int index);
    void onTrayActivated(int reason);
    bool hidesInsteadOfClosing() const;
    bool hideToTray();
    void connectTaskMenu();
    void deleteCurrentTask();
    void showHistory();
    void clearTimetable();
    void forcedExit();
    // The controls show a configuration the station applied.
    void showConfiguration(const LoadedConfiguration& config);
    void restoreLocation();
    void drawWeather(const QString& county, const QString& weather);
    // "未设置天气网站" in the weather picture, and once in the log, while no site is set and the
    // weather matters (a weather-rule task, or weather updates on).
    void showWeatherSiteState();
    // The help links lead to `site` when it is a web address, and are hidden otherwise.
    void showHelpSite(const QString& site);
    // The calendar's window and the notice about its statutory days.
    void connectCalendar();
    void openCalendar();
    void openZones();
    // The emergency broadcast's button, tray command and shortcut, and how they read.
    void connectEmergency();
    void toggleEmergency();
    void showEmergency(bool on);
    // The live announcement's button and zones, and how they read.
    void connectLive();
    void toggleLive();
    void showLive(bool on);

    // Who the history and the other views are told acted, for what is done in this window.
    static inline const QString kByWindow = QStringLiteral("窗口");

    Station& m_station;
    Engine& m_engine;
    SettingsModel& m_settings;
    QString m_programDir;
    MainServices m_services;
    std::unique_ptr<PasswordPrompt> m_ownPrompt;
    std::unique_ptr<UserDialogs> m_ownDialogs;
    UserDialogs& m_dialogs;
    PasswordProtection m_protection;

    StatusPanelWidget* m_panel = new StatusPanelWidget(this);
    TaskTableModel* m_tasks = nullptr;
    TaskGridWidget* m_grid = nullptr;
    MainToolbar* m_toolbar = nullptr;
    LiveControl* m_live = nullptr;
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

    LocationPicker* m_location = nullptr;
    bool m_toldNoWeatherSite = false;

    int m_chooserIndex = 0; // the active timetable's entry, restored after a refused change
    bool m_quitting = false;
};

} // namespace quorlin
