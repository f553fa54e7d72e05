/*
 * Asks for a password in a modal input box and returns the text, or an empty string when
 * cancelled.
 */
#include "password_dialog.h"

#include <QInputDialog>
#include <QLineEdit>

namespace quorlin {

QString PasswordDialog::ask(const QString& prompt)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, QStringLiteral("密码"), prompt,
                                               QLineEdit::Password, QString(), &ok);
    return ok ? text : QString();
}

} // namespace quorlin
