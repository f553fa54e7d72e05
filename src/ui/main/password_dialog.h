#pragma once

#include "core/password_protection.h"

class QWidget;

namespace quorlin {

// The password input box: one masked line, no caption and no prompt.
class PasswordDialog : public PasswordPrompt
{
public:
    explicit PasswordDialog(QWidget* parent) : m_parent(parent) {}
    QString ask() override;

private:
    QWidget* m_parent;
};

} // namespace quorlin
