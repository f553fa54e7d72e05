// The task menu's commands of the main window.
#include "main_window.h"

#include "core/timetable_file.h"
#include "history_window.h"
#include "main_toolbar.h"
#include "task_grid_widget.h"
#include "task_menu.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/window_focus.h"

#include <QComboBox>

namespace quorlin {
namespace {

const QString kPrompt = QStringLiteral("提示...");

} // namespace

// Adding, modifying, deleting and clearing ask for the password before they go on; reloading,
// refreshing, playing, stopping and the history do not.
void MainWindow::connectTaskMenu()
{
    // From the tray the window may be hidden: a command shows what it does, or asks, on it.
    connect(m_menu, &TaskMenu::commandChosen, this, [this] {
        if (!isVisible() || isMinimized()) {
            showAndRaise();
        }
    });
    connect(m_menu, &TaskMenu::newTask, this, [this] {
        if (m_protection.PasswordCheck()) {
            OpenTaskEditor(EditorMode::Add, 0);
        }
    });
    connect(m_menu, &TaskMenu::newTaskByWizard, this, [this] {
        if (m_protection.PasswordCheck()) {
            // Page 1 is asked for here where the plain command asks for page 0. m_editor is
            // dereferenced right afterwards, so OpenTaskEditor must have left it set.
            OpenTaskEditor(EditorMode::Add, 1);
            m_editor->resetWizardTimes();
        }
    });
    connect(m_menu, &TaskMenu::reload, &m_station, &Station::reloadTimetable);
    connect(m_menu, &TaskMenu::modify, this, [this] {
        // The row is tested first, so no password is asked when the current row holds no task.
        if (m_grid->isTaskRow(m_grid->currentRow()) && m_protection.PasswordCheck()) {
            OpenTaskEditor(EditorMode::Modify, 0);
        }
    });
    connect(m_menu, &TaskMenu::remove, this, &MainWindow::deleteCurrentTask);
    connect(m_menu, &TaskMenu::refresh, this, [this] {
        layoutControls();
        m_grid->selectTask(-1);
    });
    connect(m_menu, &TaskMenu::playNow, this, [this] {
        const int row = m_grid->currentRow();
        if (m_grid->isTaskRow(row)) {
            // playNow answers with the reason it was held back, and an empty string means there is
            // nothing to report.
            if (const QString held = m_engine.playNow(row, SoundSource::PlayNow);
                !held.isEmpty()) {
                showBalloon(held + QStringLiteral("，不能播放"));
            }
        }
    });
    connect(m_menu, &TaskMenu::stopPlaying, this,
            [this] { m_engine.stopPlaying(); });
    connect(m_menu, &TaskMenu::clearAll, this, &MainWindow::clearTimetable);
    connect(m_menu, &TaskMenu::forcedExit, this, &MainWindow::forcedExit);
    connect(m_menu, &TaskMenu::showHistory, this, &MainWindow::showHistory);
}

void MainWindow::showHistory()
{
    // The QPointer turns null once the window is destroyed, so a new one is made then; until that
    // happens the same window is brought forward.
    if (!m_historyWindow) {
        m_historyWindow = new HistoryWindow(m_programDir, m_station.history(), m_picker, m_dialogs, this);
    }
    bringToFront(m_historyWindow);
}

void MainWindow::deleteCurrentTask()
{
    if (!m_protection.PasswordCheck()) {
        return;
    }
    // Read after the password prompt, so the row that counts is the one current once the prompt
    // has closed.
    const int row = m_grid->currentRow();
    if (!m_grid->isTaskRow(row)) {
        return;
    }
    const auto path = TimetablePath(m_programDir, m_engine.tableName());
    if (!path) {
        return;
    }
    const TaskTable& table = m_engine.table();
    // Grid rows count from 1 and records from 0: row 3 is records[2], while recordOccurrence takes
    // the grid row itself.
    if (const WriteResult removed = TimetableFile(*path).RemoveTaskRecord(
            table.records[std::size_t(row - 1)].header, recordOccurrence(table, row));
        !removed.ok()) {
        m_dialogs.showError(kPrompt, removed.error);
    }
    // Runs after a failed removal too, so the station reads the timetable again either way.
    m_station.reloadTimetable();
}

void MainWindow::clearTimetable()
{
    // The password comes before the question, and refusing either one leaves the timetable as it
    // is.
    if (!m_protection.PasswordCheck() ||
        !m_dialogs.askYesNo(kPrompt, QStringLiteral("真的要清空这套作息时间表吗？"))) {
        return;
    }
    if (const WriteResult cleared = m_station.clearTimetable(); !cleared.ok()) {
        m_dialogs.showError(kPrompt, cleared.error);
    }
}

void MainWindow::forcedExit()
{
    if (confirmExit()) {
        quitNow();
    }
}

} // namespace quorlin
