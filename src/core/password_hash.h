#pragma once

#include <QString>

namespace quorlin {

// Stored password form: "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
QString hashPassword(const QString& password);

// True when stored is a hash in the form above.
bool isPasswordHash(QStringView stored);

// Checks an answer against a stored hash; false for a malformed hash.
bool verifyPassword(const QString& answer, QStringView storedHash);

// Compares secrets in a time that does not depend on where they differ.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b);

} // namespace quorlin
