#pragma once

#include <QObject>
#include <QTime>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quorlin {

class EditorList;
struct EditorSession;

// One copy of the time list (the full page's or the wizard's) with its time box, add button and
// the automatic clear and increase options.
class TimeList : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QLineEdit* box;
        QPushButton* add;
        QCheckBox* autoClear;
        QCheckBox* autoIncrease;
        QLineEdit* minutes;
        EditorList* list;
    };

    // fullPageButton: the full page's add button, whose caption follows every add.
    TimeList(Controls controls, EditorSession& session, QPushButton* fullPageButton,
             std::function<QTime()> now, QObject* parent);

    // ResetEditorGrid 0 or 2.
    void reset();
    void AddTimeEntry();
    // Double click on the full page's list: the row's time goes into the box to be changed.
    void EditTimeRow();
    // The wizard's 删除.
    void DeleteWizardTime();
    EditorList* list() const { return m_controls.list; }
    QStringList times() const;
    void appendTime(const QString& time);

private:
    int listedRow(const QString& time) const; // 0 when not listed

    Controls m_controls;
    EditorSession& m_session;
    QPushButton* m_fullPageButton;
    std::function<QTime()> m_now;
};

} // namespace quorlin
