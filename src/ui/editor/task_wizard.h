#pragma once

#include <QList>
#include <QObject>
#include <QTime>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace quorlin {

class MediaList;
class MediaPicker;
class TimeList;
class ZoneChooser;
struct EditorSession;
struct FullPageControls;

// The four wizard pages of the task editor. Each "下一步" copies what its page collected into the
// full page; nothing is checked until the full page's save.
class TaskWizard : public QObject
{
    Q_OBJECT

public:
    TaskWizard(QTabWidget* pages, const FullPageControls& full, EditorSession& session,
               const QString& programDir, MediaPicker& picker, std::function<QTime()> now,
               QObject* parent);

    // ResetEditorGrid 2.
    void resetTimes();
    void WizardTimesDone();
    void WizardMediaDone();
    void WizardSettingsDone();

    // The controls of wizard page `page` (1 to 4) in reading order, for Tab to go round; none
    // for another page.
    QList<QWidget*> tabStops(int page) const;

signals:
    void cancelled();

private:
    void buildTimesPage(QWidget* page, EditorSession& session, std::function<QTime()> now);
    void buildMediaPage(QWidget* page, EditorSession& session, const QString& programDir,
                        MediaPicker& picker);
    void buildSettingsPage(QWidget* page);
    void buildNamePage(QWidget* page);

    QTabWidget* m_pages;
    const FullPageControls& m_full;
    TimeList* m_times = nullptr;
    MediaList* m_media = nullptr;
    QCheckBox* m_weekdays[7] = {}; // Sunday … Saturday
    QCheckBox* m_weather = nullptr;
    QLineEdit* m_loopCount = nullptr;
    QCheckBox* m_limit = nullptr;
    QLineEdit* m_limitMinutes = nullptr;
    QLineEdit* m_limitSeconds = nullptr;
    ZoneChooser* m_zones = nullptr;
    QComboBox* m_name = nullptr;
    std::array<QList<QWidget*>, 4> m_tabStops; // pages 1 to 4
};

} // namespace quorlin
