/*
 * Turns a password into a salted, self-describing text and checks answers against such a text.
 * Verification parses out the salt and iteration count, derives the hash again from the answer and
 * compares the two.
 */
#include "password_hash.h"

#include "gbk_text.h"

#include <QList>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace quorlin {
namespace {

constexpr QStringView kScheme = u"pbkdf2-sha256";
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;

// PBKDF2-HMAC-SHA256 with one output block (32 bytes), RFC 8018.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    // The block number 1 as four big-endian bytes. The length is given because the literal starts
    // with zero bytes.
    mac.addData(QByteArray("\0\0\0\1", 4));
    QByteArray u = mac.result();
    QByteArray t = u;
    // The loop starts at 1 because the first MAC above already counts as one iteration. Each
    // further result is fed back into the MAC and XORed into t.
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype k = 0; k < t.size(); ++k) {
            t[k] = char(t[k] ^ u[k]);
        }
    }
    return t;
}

struct ParsedHash
{
    int iterations;
    QByteArray salt;
    QByteArray hash;
};

std::optional<ParsedHash> parse(QStringView stored)
{
    const auto parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != kScheme) {
        return std::nullopt;
    }
    bool ok = false;
    // The count comes from the text, so changing kIterations leaves hashes already stored
    // verifiable.
    const int iterations = parts[1].toInt(&ok);
    const auto decode = [](QStringView b64) {
        return QByteArray::fromBase64Encoding(b64.toLatin1(),
                                              QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto salt = decode(parts[2]);
    const auto hash = decode(parts[3]);
    // 32 bytes is the length pbkdf2() returns, so a hash of another length could not match.
    if (!ok || iterations < 1 || !salt || !hash || salt.decoded.isEmpty() ||
        hash.decoded.size() != 32) {
        return std::nullopt;
    }
    return ParsedHash{iterations, salt.decoded, hash.decoded};
}

} // namespace

bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Differences are gathered without leaving early; the loop runs to the end even when the
        // first byte differs.
        diff = char(diff | (a[i] ^ b[i]));
    }
    return diff == 0;
}

QString hashPassword(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Four 32-bit random values fill the 16 bytes, so kSaltBytes must stay a multiple of four.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / sizeof(quint32));
    const QByteArray hash = pbkdf2(encodeStored(password), salt, kIterations);
    // Base64 contains no "$", so parse() gets exactly four parts back.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool isPasswordHash(QStringView stored)
{
    return parse(stored).has_value();
}

bool verifyPassword(const QString& answer, QStringView storedHash)
{
    const auto parsed = parse(storedHash);
    return parsed &&
           equalInConstantTime(pbkdf2(encodeStored(answer), parsed->salt, parsed->iterations),
                               parsed->hash);
}

} // namespace quorlin
