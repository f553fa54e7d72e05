/*
 * Each method builds a message box on the stack and runs it modally, so the caller waits until the
 * user has answered. The methods differ in icon and buttons, and only the question hands back a
 * result.
 */
#include "user_dialogs.h"

#include <QMessageBox>

namespace quorlin {

bool MessageBoxDialogs::askYesNo(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    // Dismissing the box without choosing Yes counts as a refusal.
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxDialogs::showError(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, m_parent);
    box.exec();
}

void MessageBoxDialogs::inform(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, m_parent);
    box.exec();
}

void MessageBoxDialogs::notify(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, m_parent);
    box.exec();
}

} // namespace quorlin
