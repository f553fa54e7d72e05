/*
 * Builds the menu through one helper that ties each caption to a signal, so that choosing an entry
 * emits commandChosen and then the entry's own signal.
 */
#include "task_menu.h"

namespace quorlin {

TaskMenu::TaskMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("任务菜单"));
    const auto add = [this](const char* caption, void (TaskMenu::*signal)()) {
        QAction* action = addAction(QString::fromUtf8(caption));
        // The name keeps the first caption, so command() still finds the entry after showEmergency
        // has changed its text.
        action->setObjectName(QString::fromUtf8(caption));
        connect(action, &QAction::triggered, this, [this, signal] {
            emit commandChosen();
            emit(this->*signal)();
        });
    };
    add("新增", &TaskMenu::newTask);
    add("新增向导", &TaskMenu::newTaskByWizard);
    add("重新载入配置", &TaskMenu::reload);
    addSeparator();
    add("修改", &TaskMenu::modify);
    add("删除", &TaskMenu::remove);
    add("刷新", &TaskMenu::refresh);
    addSeparator();
    add("立即播放", &TaskMenu::playNow);
    add("停止播放", &TaskMenu::stopPlaying);
    addSeparator();
    add("紧急广播", &TaskMenu::emergency);
    addSeparator();
    add("清空", &TaskMenu::clearAll);
    add("播放记录", &TaskMenu::showHistory);
    addSeparator();
    add("强行退出", &TaskMenu::forcedExit);
}

void TaskMenu::showEmergency(bool on)
{
    command(QStringLiteral("紧急广播"))
        ->setText(on ? QStringLiteral("停止紧急广播") : QStringLiteral("紧急广播"));
}

// Null for a caption no entry was created with; showEmergency depends on its caption matching
// exactly.
QAction* TaskMenu::command(const QString& caption) const
{
    return findChild<QAction*>(caption);
}

} // namespace quorlin
