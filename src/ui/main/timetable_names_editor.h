#pragma once

#include <QObject>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

namespace quorlin {

class SettingsModel;
class UserDialogs;
struct TimetableNameLists;

// The custom timetable names and the timetable copy on the settings page.
class TimetableNamesEditor : public QObject
{
    Q_OBJECT

public:
    struct Edges
    {
        SettingsModel& settings;
        UserDialogs& dialogs;
        QString programDir;
        QComboBox& chooser; // the main window's timetable chooser
        // Makes the chooser's selection the active timetable. No password is asked: the page
        // was opened with it.
        std::function<void()> chooserChanged;
        // Reloads the active timetable when `name` is it.
        std::function<void(const QString& name)> timetableReplaced;
    };

    TimetableNamesEditor(QWidget* page, Edges edges);

    // The list box, the copy combos and the check box as the full load sets them.
    void applyNames(const TimetableNameLists& names);
    // Places the names group at the right edge of a page `pageWidth` wide.
    void layout(int pageWidth);

    void OnCustomNamesToggled(bool ticked);
    void AddTimetableName();
    void DeleteTimetableName();
    void ClearTimetableNames();
    // False, after telling the user, when the list could not be stored.
    bool SaveTimetableNames();
    void CopyTimetable();

private:
    void fillCombos(const QStringList& names);
    QStringList chooserItems() const;
    void selectStoredIndex();

    Edges m_edges;
    QWidget* m_namesGroup = nullptr;
    QCheckBox* m_custom = nullptr;
    QListWidget* m_list = nullptr;
    QLineEdit* m_newName = nullptr;
    QComboBox* m_source = nullptr;
    QComboBox* m_target = nullptr;
};

} // namespace quorlin
