#include "password_dialog.h"

#include <QInputDialog>
#include <QLineEdit>

namespace quorlin {

QString PasswordDialog::ask()
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_parent, QString(), QString(), QLineEdit::Password, QString(), &ok);
    return ok ? text : QString();
}

} // namespace quorlin
