#pragma once

#include <QString>

namespace quorlin {

class SettingsFile;

// The password as stored in the settings file ("ciphertext", a hash or, from an older version,
// the clear text), blanks stripped.
QString storedPassword(const SettingsFile& settings);
// True when protection is on in the file and a password is stored: only then may a login by
// password open anything.
bool passwordIsSet(const SettingsFile& settings);
// Checks an answer against a stored password without leaking by its timing where the answer
// goes wrong. Pure: safe on any thread.
bool passwordMatches(const QString& answer, const QString& stored);
// A password an older version stored in the clear is replaced by its hash, so no local user
// reads it from the file any more; the file keeps working here (an older version can no longer
// check it). Logged; what a failed write says, or "" when all is well.
QString hashClearTextPassword(const SettingsFile& settings);

// The single-line input box that asks for a password.
class PasswordPrompt
{
public:
    virtual ~PasswordPrompt() = default;
    // The typed text; "" when the box is cancelled. prompt says which password is asked for.
    virtual QString ask(const QString& prompt) = 0;
};

// The password-protection flag and the checks every guarded command runs.
class PasswordProtection
{
public:
    PasswordProtection(const SettingsFile& settings, PasswordPrompt& prompt);

    bool enabled() const { return m_enabled; }
    // Set by the full configuration load from the "Password" key.
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // True when the guarded command may go on; asks only while protection is on.
    bool PasswordCheck();

    struct BoxResult
    {
        bool ticked = false;
        QString message; // for the user; empty when there is nothing to say
    };
    // Click on the password check box, which shows nowTicked after the click. A new password is
    // typed twice, so a slip of the finger cannot lock the program.
    BoxResult onBoxClicked(bool nowTicked);

private:
    const SettingsFile& m_settings;
    PasswordPrompt& m_prompt;
    bool m_enabled = false;
};

} // namespace quorlin
