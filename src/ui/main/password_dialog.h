#pragma once

#include "core/password_protection.h"

class QWidget;

namespace quorlin {

// The password input box: one masked line under the prompt it is given.
class PasswordDialog : public PasswordPrompt
{
public:
    explicit PasswordDialog(QWidget* parent) : m_parent(parent) {}
    QString ask(const QString& prompt) override;

private:
    QWidget* m_parent;
};

} // namespace quorlin
