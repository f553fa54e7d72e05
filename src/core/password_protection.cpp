/*
 * Keeps the password flag and its hash in the settings file and guards commands with a prompt. The
 * flag in memory decides whether PasswordCheck() asks, while the password itself is read from the
 * file at each check. A click on the box first passes that check, then switches protection off or
 * sets a new password, and the in-memory flag follows once the settings it depends on are written.
 */
#include "password_protection.h"

#include "log.h"
#include "password_hash.h"
#include "settings_file.h"
#include "settings_keys.h"

#include <QCryptographicHash>

namespace quorlin {
namespace {

const QString kAskPassword = QStringLiteral("请输入密码：");
const QString kAskNew = QStringLiteral("请输入新密码：");
const QString kAskAgain = QStringLiteral("请再输入一次新密码：");

} // namespace

QString storedPassword(const SettingsFile& settings)
{
    return settings.read(keys::Ciphertext).trimmed();
}

bool passwordIsSet(const SettingsFile& settings)
{
    return settings.read(keys::Password) == u"1" && !storedPassword(settings).isEmpty();
}

bool passwordMatches(const QString& answer, const QString& stored)
{
    if (isPasswordHash(stored)) {
        return verifyPassword(answer, stored);
    }
    // A password stored in the clear by an older version; replaced when a password is next set.
    // Comparing digests hides the length as well.
    const auto digest = [](const QString& text) {
        // Both digests are 32 bytes long, so equalInConstantTime() does not return early on
        // differing lengths.
        return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    };
    return equalInConstantTime(digest(answer), digest(stored));
}

QString hashClearTextPassword(const SettingsFile& settings)
{
    const QString stored = storedPassword(settings);
    // With nothing stored or a hash already there, nothing is written, so repeated calls do not
    // hash a hash.
    if (stored.isEmpty() || isPasswordHash(stored)) {
        return {};
    }
    if (const WriteResult written = settings.write(keys::Ciphertext, hashPassword(stored));
        !written.ok()) {
        qCWarning(logCore).noquote() << "the password stored in the clear could not be replaced by its hash:"
                                     << written.error;
        return written.error;
    }
    qCInfo(logCore, "The password stored in the clear was replaced by its hash");
    return {};
}

PasswordProtection::PasswordProtection(const SettingsFile& settings, PasswordPrompt& prompt)
    : m_settings(settings), m_prompt(prompt)
{
}

bool PasswordProtection::PasswordCheck()
{
    if (!m_enabled) {
        return true;
    }
    const QString answer = m_prompt.ask(kAskPassword);
    return passwordMatches(answer, storedPassword(m_settings));
}

PasswordProtection::BoxResult PasswordProtection::onBoxClicked(bool nowTicked)
{
    if (m_enabled && !PasswordCheck()) {
        // A wrong answer leaves protection on, so the box goes back to ticked even if the click
        // had cleared it.
        return {true, {}};
    }
    if (!nowTicked) {
        // While the flag cannot be cleared the file still asks for the password: so do we.
        if (const WriteResult r = m_settings.write(keys::Password, u"0"); !r.ok()) {
            return {true, r.error};
        }
        m_enabled = false;
        // Protection is already off here, as passwordIsSet() also needs the flag. A failure to
        // clear the old hash is reported, but the box stays unticked.
        return {false, m_settings.write(keys::Ciphertext, u"").error};
    }
    const QString password = m_prompt.ask(kAskNew);
    if (password.isEmpty()) {
        return {false, {}};
    }
    // Checked before the second prompt, so " abc" is refused at once, as is an entry of blanks
    // alone.
    if (password.trimmed() != password) {
        return {false, QStringLiteral("密码的开头和结尾不能是空格，请重新设置。")};
    }
    const QString again = m_prompt.ask(kAskAgain);
    if (again.isEmpty()) {
        return {false, {}};
    }
    if (again != password) {
        return {false, QStringLiteral("两次输入的密码不一样，请重新设置。")};
    }
    // The hash goes first: protection must never be on without its password.
    if (WriteResult r = m_settings.write(keys::Ciphertext, hashPassword(password)); !r.ok()) {
        return {false, r.error};
    }
    if (WriteResult r = m_settings.write(keys::Password, u"1"); !r.ok()) {
        return {false, r.error};
    }
    // Set after both writes, so a failed write does not make this session start asking for a
    // password.
    m_enabled = true;
    return {true, {}};
}

} // namespace quorlin
