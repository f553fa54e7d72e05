#pragma once

#include <QMenu>

namespace quorlin {

// The task menu of the grid and the tray icon, in its fixed order.
class TaskMenu : public QMenu
{
    Q_OBJECT

public:
    explicit TaskMenu(QWidget* parent = nullptr);

    // Found by the caption it is created with, whatever it reads now.
    QAction* command(const QString& caption) const;
    // The emergency command offers to stop the broadcast while it is on, else to start it.
    void showEmergency(bool on);

signals:
    // Any command, just before its own signal.
    void commandChosen();
    void newTask();
    void newTaskByWizard();
    void reload();
    void modify();
    void remove();
    void refresh();
    void playNow();
    void stopPlaying();
    void emergency();
    void clearAll();
    void forcedExit();
    void showHistory();
};

} // namespace quorlin
