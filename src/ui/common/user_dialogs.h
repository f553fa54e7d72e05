#pragma once

#include <QString>

class QWidget;

namespace quorlin {

// The program's message boxes, behind an interface so tests can answer them.
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;
    // A Yes/No question with a question icon; true on Yes.
    virtual bool askYesNo(const QString& caption, const QString& text) = 0;
    // An error message with an OK button.
    virtual void showError(const QString& caption, const QString& text) = 0;
    // A notice with an information icon and an OK button.
    virtual void inform(const QString& caption, const QString& text) = 0;
    // A plain notice, without an icon, and an OK button.
    virtual void notify(const QString& caption, const QString& text) = 0;
};

class MessageBoxDialogs : public UserDialogs
{
public:
    explicit MessageBoxDialogs(QWidget* parent) : m_parent(parent) {}
    bool askYesNo(const QString& caption, const QString& text) override;
    void showError(const QString& caption, const QString& text) override;
    void inform(const QString& caption, const QString& text) override;
    void notify(const QString& caption, const QString& text) override;

private:
    QWidget* m_parent;
};

} // namespace quorlin
