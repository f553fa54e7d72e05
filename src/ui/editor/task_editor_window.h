#pragma once

#include "core/save_task.h"
#include "core/task.h"
#include "editor_session.h"

#include <QFrame>
#include <QTime>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace quorlin {

class ZoneChooser;

class EditorList;
class MediaList;
class MediaPicker;
class TaskWizard;
class TimeList;
class UserDialogs;

// The controls of the full editor page that the wizard fills.
struct FullPageControls
{
    TimeList* times;
    MediaList* media;
    QComboBox* name;
    QCheckBox* weekdays[7];
    QCheckBox* weather;
    QLineEdit* loopCount;
    QCheckBox* limit;
    QLineEdit* limitMinutes;
    QLineEdit* limitSeconds;
    ZoneChooser* zones;
};

// The window in which a task is added or changed: the full editor page and the four wizard pages.
// It sits inside the main window; its client area is 780 × 400 at (80, 80).
class TaskEditorWindow : public QFrame
{
    Q_OBJECT

public:
    struct Context
    {
        QString programDir;
        std::function<QString()> timetablePath; // the active timetable's file; empty if none
        std::function<void()> reloadTimetable;
        // A balloon at a point of the main window's client area.
        std::function<void(const QString&, const QPoint&)> balloon;
        std::function<void()> openWizard; // the main window's 新增向导 command
        UserDialogs& dialogs;
        MediaPicker& picker;
        std::function<QTime()> now;
    };

    // task: the task to load in modify mode (with its record header), or null.
    TaskEditorWindow(QWidget* parent, Context context, EditorSession& session,
                     const TimetableRecord* task);

    void showPage(int page);
    int page() const;
    // ResetEditorGrid 2, as 新增向导 does after opening.
    void resetWizardTimes();

    const FullPageControls& fullPage() const { return m_full; }

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void buildFullPage(QWidget* page);
    // Gives the saved task of `table` (the timetable as saved) the chosen zones and keeps them
    // beside the timetable; false when that could not be written.
    bool saveZones(const QString& timetable, TaskTable& table, SaveMode mode,
                   const QString& header);
    void attachTooltips();
    void loadTask(const TimetableRecord& record);
    void applyRainColumnRule();
    void save();
    void focusList(FocusedList list);
    void clearFocusedList();

    Context m_context;
    EditorSession& m_session;
    QTabWidget* m_pages = nullptr;
    FullPageControls m_full{};
    QComboBox* m_weatherChoice = nullptr;
    QLineEdit* m_timeBox = nullptr;
    QPushButton* m_addTime = nullptr;
    QCheckBox* m_closeAfterSave = nullptr;
    // The full page's controls in reading order: Tab goes round them and stays in the window.
    QList<QWidget*> m_tabStops;
    QRadioButton* m_fileRadio = nullptr;
    QRadioButton* m_folderRadio = nullptr;
    TaskWizard* m_wizard = nullptr;
};

} // namespace quorlin
