// The task menu's commands of the main window.
#include "main_window.h"

#include "core/timetable_file.h"
#include "main_toolbar.h"
#include "schedule/media_player.h"
#include "task_menu.h"
#include "ui/common/user_dialogs.h"

#include <QComboBox>

namespace quorlin {
namespace {

const QString kPrompt = QStringLiteral("提示...");

} // namespace

void MainWindow::connectTaskMenu()
{
    connect(m_menu, &TaskMenu::newTask, this, [this] {
        if (m_protection.PasswordCheck()) {
            OpenTaskEditor(EditorMode::Add, 0);
        }
    });
    connect(m_menu, &TaskMenu::newTaskByWizard, this, [this] {
        if (m_protection.PasswordCheck()) {
            OpenTaskEditor(EditorMode::Add, 1);
            m_editor->resetWizardTimes();
        }
    });
    connect(m_menu, &TaskMenu::reload, this, &MainWindow::reloadTimetable);
    connect(m_menu, &TaskMenu::modify, this, [this] {
        if (m_grid->isTaskRow(m_grid->currentRow()) && m_protection.PasswordCheck()) {
            OpenTaskEditor(EditorMode::Modify, 0);
        }
    });
    connect(m_menu, &TaskMenu::remove, this, &MainWindow::deleteCurrentTask);
    connect(m_menu, &TaskMenu::refresh, this, [this] {
        layoutControls();
        m_grid->setCurrentCell(-1, -1);
    });
    connect(m_menu, &TaskMenu::playNow, this, [this] {
        const int row = m_grid->currentRow();
        if (m_grid->isTaskRow(row)) {
            m_engine.playback().PlayTask(row, false);
        }
    });
    connect(m_menu, &TaskMenu::stopPlaying, this, [this] {
        m_services.player.stop();
        m_panel->ClearMessageAfterStop();
    });
    connect(m_menu, &TaskMenu::clearAll, this, &MainWindow::clearTimetable);
    connect(m_menu, &TaskMenu::forcedExit, this, &MainWindow::forcedExit);
}

void MainWindow::deleteCurrentTask()
{
    if (!m_protection.PasswordCheck()) {
        return;
    }
    const int row = m_grid->currentRow();
    if (!m_grid->isTaskRow(row)) {
        return;
    }
    const auto path = TimetablePath(m_programDir, m_chooser->currentText());
    if (!path) {
        return;
    }
    if (const WriteResult removed =
            TimetableFile(*path).RemoveTaskRecord(m_grid->recordHeader(row));
        !removed.ok()) {
        m_dialogs.showError(kPrompt, removed.error);
    }
    reloadTimetable();
}

void MainWindow::clearTimetable()
{
    if (!m_protection.PasswordCheck() ||
        !m_dialogs.askYesNo(kPrompt, QStringLiteral("真的要清空这套作息时间表吗？"))) {
        return;
    }
    m_grid->ResetTaskGrid();
    if (const auto path = TimetablePath(m_programDir, m_chooser->currentText())) {
        if (const WriteResult cleared = TimetableFile(*path).ClearTimetable(); !cleared.ok()) {
            m_dialogs.showError(kPrompt, cleared.error);
        }
    }
    m_services.player.stop();
    m_engine.clearTimetable();
    m_panel->ClearMessageAfterStop();
    showRunButton(false);
}

void MainWindow::forcedExit()
{
    if (confirmExit()) {
        quitNow();
    }
}

} // namespace quorlin
