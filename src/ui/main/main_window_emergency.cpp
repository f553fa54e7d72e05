// The emergency broadcast of the main window: the red button, the task menu's command (the
// tray's too) and Ctrl+Shift+E start it at once and stop it, behind the password.
#include "main_window.h"

#include "main_toolbar.h"
#include "task_menu.h"

#include <QShortcut>

namespace quorlin {

void MainWindow::connectEmergency()
{
    connect(m_toolbar, &MainToolbar::emergencyClicked, this, &MainWindow::toggleEmergency);
    connect(m_menu, &TaskMenu::emergency, this, &MainWindow::toggleEmergency);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), this);
    shortcut->setObjectName(QStringLiteral("快捷键_紧急广播"));
    shortcut->setContext(Qt::ApplicationShortcut);
    connect(shortcut, &QShortcut::activated, this, &MainWindow::toggleEmergency);
    // The office page and the command line start and stop it too: the window follows.
    connect(&m_engine, &Engine::emergencyStarted, this, [this] { showEmergency(true); });
    connect(&m_engine, &Engine::emergencyStopped, this, [this] { showEmergency(false); });
    showEmergency(m_engine.emergency());
}

void MainWindow::toggleEmergency()
{
    // What the caretaker saw at the press: a start from elsewhere while the password is asked
    // must not turn this press into a stop.
    const bool stopping = m_engine.emergency();
    if (!m_protection.PasswordCheck()) {
        return;
    }
    if (stopping) {
        m_station.emergency().stop(kByWindow);
    } else if (!m_engine.emergency()) {
        if (const QString why = m_station.emergency().start({}, kByWindow); !why.isEmpty()) {
            showBalloon(why);
        }
    }
}

void MainWindow::showEmergency(bool on)
{
    m_toolbar->showEmergency(on);
    m_menu->showEmergency(on);
}

} // namespace quorlin
