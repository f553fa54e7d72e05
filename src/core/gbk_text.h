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

// How a file people edit by hand was saved: in the stored encoding (GB18030), or in UTF-8 as
// the editors of this system write it, with or without a byte-order mark.
enum class FileEncoding { Stored, Utf8, Utf8WithBom };
struct DecodedFile
{
    QString text;
    FileEncoding encoding = FileEncoding::Stored;
    bool hadInvalidBytes = false;
};
// UTF-8 when the bytes start with its mark, or are valid UTF-8 beyond ASCII; else stored.
DecodedFile decodeEditedFile(const QByteArray& bytes);
// The text in the encoding it was read in, so a save changes no more than what was edited.
QByteArray encodeEditedFile(QStringView text, FileEncoding encoding);

// Length in stored bytes: ASCII takes one byte, a Chinese character two.
qsizetype gbkByteLength(QStringView text);

// The longest prefix of text that takes at most maxBytes stored bytes; never splits a character.
QString cutToGbkBytes(const QString& text, qsizetype maxBytes);

} // namespace quorlin
