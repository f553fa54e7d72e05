/*
 * Tests the password gate with an input box that answers from a script, so that no window is
 * needed. A test queues answers, calls PasswordCheck or onBoxClicked, and then looks at the
 * result, the prompts that were shown and what the settings file holds. The settings object is
 * shared between the test and the protection, so what a test stores is what the next check
 * compares with.
 */
#include "core/gbk_text.h"
#include "core/password_hash.h"
#include "core/password_protection.h"
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "test_support.h"

using namespace quorlin;

namespace {

// Answers the input box with prepared texts, in order.
class ScriptedPrompt : public PasswordPrompt
{
public:
    QStringList answers;
    int asked = 0;
    QStringList prompts;
    QString ask(const QString& prompt) override
    {
        ++asked;
        prompts.append(prompt);
        // A script that has run out gives a null string, which the tests also use as a cancelled
        // box.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

} // namespace

class PasswordTest : public quorlin::test::ProgramDirTest
{
protected:
    SettingsFile settings{dir()};
    ScriptedPrompt prompt;
    // Must stay below the two members it is built from, since members are initialised in the order
    // they are declared.
    PasswordProtection protection{settings, prompt};

    // Puts the password itself under the Ciphertext key, and sets both the stored switch and the
    // protection's own state.
    void storeLegacy(const QString& clear)
    {
        settings.write(keys::Password, u"1");
        settings.write(keys::Ciphertext, clear);
        protection.setEnabled(true);
    }
};

TEST_F(PasswordTest, OffAsksNothing)
{
    EXPECT_TRUE(protection.PasswordCheck());
    EXPECT_EQ(prompt.asked, 0);
}

TEST_F(PasswordTest, LegacyClearPasswordIsComparedExactly)
{
    storeLegacy(QStringLiteral("  Secret "));
    // Each check takes one answer. Reading the settings strips the blanks around the stored value,
    // so "Secret" matches although "  Secret " was written.
    prompt.answers = {"Secret", "secret", " Secret", ""};
    EXPECT_TRUE(protection.PasswordCheck());
    EXPECT_FALSE(protection.PasswordCheck()); // letter case counts
    EXPECT_FALSE(protection.PasswordCheck()); // the answer is not stripped
    EXPECT_FALSE(protection.PasswordCheck());
}

// A password an older version left in the clear is hashed once and still opens the program.
TEST_F(PasswordTest, ALegacyClearPasswordIsReplacedByItsHash)
{
    storeLegacy(QStringLiteral("  Secret "));
    EXPECT_EQ(hashClearTextPassword(settings), "");
    const QString stored = storedPassword(settings);
    EXPECT_TRUE(isPasswordHash(stored));
    // Searches the raw file, so the clear text must be gone from everywhere in it and not only
    // from its key.
    EXPECT_FALSE(quorlin::test::readBytes(settings.path()).contains("Secret"));
    prompt.answers = {"Secret", "secret"};
    EXPECT_TRUE(protection.PasswordCheck());
    EXPECT_FALSE(protection.PasswordCheck());
    EXPECT_EQ(hashClearTextPassword(settings), ""); // a hash stays as it is
    // Hashing again would pick a new salt and give another string, so equality proves that the
    // second call left the value alone.
    EXPECT_EQ(storedPassword(settings), stored);
}

TEST_F(PasswordTest, AbsentStoredPasswordAcceptsAnEmptyAnswer)
{
    settings.write(keys::Password, u"1");
    protection.setEnabled(true);
    prompt.answers = {""};
    EXPECT_TRUE(protection.PasswordCheck()); // includes a cancelled box
    prompt.answers = {"x"};
    EXPECT_FALSE(protection.PasswordCheck());
}

TEST_F(PasswordTest, NewPasswordIsStoredAsASaltedHash)
{
    // The first two answers fill the two boxes that set the password, the third passes the check,
    // and the fourth differs in its last digit and fails.
    prompt.answers = {"校长2026", "校长2026", "校长2026", "校长2025"};
    const auto result = protection.onBoxClicked(true);
    EXPECT_EQ(prompt.prompts, QStringList({"请输入新密码：", "请再输入一次新密码："}));
    EXPECT_TRUE(result.ticked);
    EXPECT_TRUE(protection.enabled());
    EXPECT_EQ(settings.read(keys::Password), u"1");
    const QString stored = settings.read(keys::Ciphertext);
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_FALSE(quorlin::test::readBytes(settings.path()).contains(encodeStored(u"校长")));
    EXPECT_TRUE(protection.PasswordCheck());
    EXPECT_EQ(prompt.prompts.last(), u"请输入密码：");
    EXPECT_FALSE(protection.PasswordCheck());
    EXPECT_NE(hashPassword("same"), hashPassword("same")); // salted
}

TEST_F(PasswordTest, SettingRefusesEmptyBlankEdgedAndMistypedPasswords)
{
    const struct
    {
        QStringList typed;
        const char* message;
    } cases[] = {
        {{""}, ""},
        {{" pw"}, "密码的开头和结尾不能是空格，请重新设置。"},
        {{"pw", ""}, ""}, // the second box cancelled
        {{"pw", "pq"}, "两次输入的密码不一样，请重新设置。"},
    };
    for (const auto& c : cases) {
        prompt.answers = c.typed;
        const auto result = protection.onBoxClicked(true);
        EXPECT_FALSE(result.ticked) << c.message;
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        // An empty list shows that the two-answer cases really got as far as the second box.
        EXPECT_TRUE(prompt.answers.isEmpty()) << c.message;
    }
    EXPECT_FALSE(protection.enabled());
    EXPECT_FALSE(QFile::exists(settings.path())); // nothing written
}

TEST_F(PasswordTest, UntickingNeedsThePassword)
{
    storeLegacy(QStringLiteral("pw"));
    const QByteArray before = quorlin::test::readBytes(settings.path());

    prompt.answers = {"wrong"};
    EXPECT_TRUE(protection.onBoxClicked(false).ticked);
    EXPECT_TRUE(protection.enabled());
    EXPECT_EQ(quorlin::test::readBytes(settings.path()), before);

    prompt.answers = {"pw"};
    EXPECT_FALSE(protection.onBoxClicked(false).ticked);
    EXPECT_FALSE(protection.enabled());
    EXPECT_EQ(settings.read(keys::Password), u"0");
    // Unticking clears the stored password along with the switch.
    EXPECT_EQ(settings.read(keys::Ciphertext), u"");
}

TEST(PasswordHash, RejectsMalformedHashes)
{
    for (const char* stored : {"pbkdf2-sha256$0$AAAA$AAAA", "pbkdf2-sha256$x$AAAA$AAAA",
                               "pbkdf2-sha256$10$$", "md5$1$AA$AA", "plain"}) {
        EXPECT_FALSE(isPasswordHash(QString::fromLatin1(stored))) << stored;
        // An empty password must not match a hash that cannot be read.
        EXPECT_FALSE(verifyPassword("", QString::fromLatin1(stored))) << stored;
    }
}
