#pragma once

#include <QByteArray>
#include <QString>

namespace quorlin {

// Stored text is GBK (code page 936). We read GB18030 (a superset), take the Windows byte 0x80
// as the euro sign it stands for there, and write GB18030 so no typed character is lost.
struct DecodedText
{
    QString text;
    // True when some bytes could not be decoded; each such byte shows as U+FFFD.
    bool hadInvalidBytes = false;
};

DecodedText decodeStored(const QByteArray& bytes);
QByteArray encodeStored(QStringView text);

// Length in stored bytes: ASCII takes one byte, a Chinese character two.
qsizetype gbkByteLength(QStringView text);

// The longest prefix of text that takes at most maxBytes stored bytes; never splits a character.
QString cutToGbkBytes(const QString& text, qsizetype maxBytes);

} // namespace quorlin
