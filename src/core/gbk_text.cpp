#include "gbk_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace quorlin {
namespace {

constexpr auto kStateless = QStringConverter::Flag::Stateless;

std::optional<QString> decodeStrict(const char* encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, kStateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

bool inRange(char byte, unsigned char low, unsigned char high)
{
    const auto b = static_cast<unsigned char>(byte);
    return b >= low && b <= high;
}

// A four-byte sequence names a character only in the two ranges GB18030 assigns, up to U+FFFF
// and from U+10000 to U+10FFFF; the decoder fails a whole run over any other.
bool fourByteCharacter(QByteArrayView bytes, qsizetype i)
{
    const auto b = [&](qsizetype k) { return long(static_cast<unsigned char>(bytes[i + k])); };
    // The place in four-byte order, counted from 81 30 81 30.
    const long index =
        (((b(0) - 0x81) * 10 + (b(1) - 0x30)) * 126 + (b(2) - 0x81)) * 10 + (b(3) - 0x30);
    constexpr long kLastBmp = 39419;             // 84 31 A4 39 = U+FFFF
    constexpr long kFirstSupplementary = 189000; // 90 30 81 30 = U+10000
    return index <= kLastBmp ||
           (index >= kFirstSupplementary && index <= kFirstSupplementary + 0xfffff);
}

// Length of the character that starts at i (ASCII 1, two-byte 2, GB18030 four-byte 4), or 0 when
// the bytes there form no character.
qsizetype unitLength(QByteArrayView bytes, qsizetype i)
{
    if (inRange(bytes[i], 0x00, 0x7f)) {
        return 1;
    }
    const qsizetype left = bytes.size() - i;
    if (!inRange(bytes[i], 0x81, 0xfe) || left < 2) {
        return 0;
    }
    if (inRange(bytes[i + 1], 0x40, 0x7e) || inRange(bytes[i + 1], 0x80, 0xfe)) {
        return 2;
    }
    if (left >= 4 && inRange(bytes[i + 1], 0x30, 0x39) && inRange(bytes[i + 2], 0x81, 0xfe) &&
        inRange(bytes[i + 3], 0x30, 0x39) && fourByteCharacter(bytes, i)) {
        return 4;
    }
    return 0;
}

// Slow path for damaged text: well-formed runs are decoded whole, and each byte that starts no
// character becomes one U+FFFD (or the euro sign, which Windows writes as the single byte 0x80),
// so nothing vanishes and no neighbour is taken along.
DecodedText decodeDamaged(QByteArrayView bytes)
{
    DecodedText out;
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        const QByteArrayView run = bytes.sliced(runStart, end - runStart);
        if (auto text = decodeStrict("GB18030", run)) {
            out.text += *text;
        } else {
            out.text += QString(run.size(), QChar::ReplacementCharacter);
            out.hadInvalidBytes = true;
        }
    };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype len = unitLength(bytes, i);
        if (len > 0) {
            i += len;
            continue;
        }
        flushRun(i);
        if (bytes[i] == '\x80') {
            out.text += QChar(0x20ac);
        } else {
            out.text += QChar::ReplacementCharacter;
            out.hadInvalidBytes = true;
        }
        runStart = ++i;
    }
    flushRun(i);
    return out;
}

} // namespace

DecodedText decodeStored(const QByteArray& bytes)
{
    if (auto text = decodeStrict("GB18030", bytes)) {
        return {*text, false};
    }
    return decodeDamaged(bytes);
}

QByteArray encodeStored(QStringView text)
{
    QStringEncoder encoder("GB18030", kStateless);
    return encoder.encode(text);
}

qsizetype gbkByteLength(QStringView text)
{
    return encodeStored(text).size();
}

QString cutToGbkBytes(const QString& text, qsizetype maxBytes)
{
    const auto pairAt = [&](qsizetype i) {
        return i + 1 < text.size() && text.at(i).isHighSurrogate() &&
               text.at(i + 1).isLowSurrogate();
    };
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const qsizetype step = pairAt(end) ? 2 : 1;
        const qsizetype bytes = gbkByteLength(QStringView(text).sliced(end, step));
        if (used + bytes > maxBytes) {
            break;
        }
        used += bytes;
        end += step;
    }
    // Lone surrogates do not encode one by one as they do together; the whole prefix decides.
    while (end > 0 && gbkByteLength(QStringView(text).first(end)) > maxBytes) {
        end -= end >= 2 && pairAt(end - 2) ? 2 : 1;
    }
    return text.left(end);
}

DecodedFile decodeEditedFile(const QByteArray& bytes)
{
    static const QByteArray kMark("\xEF\xBB\xBF");
    if (bytes.startsWith(kMark)) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(kMark.size());
        QStringDecoder decoder(QStringConverter::Utf8, kStateless);
        QString text = decoder.decode(rest);
        return {std::move(text), FileEncoding::Utf8WithBom, decoder.hasError()};
    }
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        if (std::optional<QString> text = decodeStrict("UTF-8", bytes)) {
            return {std::move(*text), FileEncoding::Utf8, false};
        }
    }
    DecodedText stored = decodeStored(bytes);
    return {std::move(stored.text), FileEncoding::Stored, stored.hadInvalidBytes};
}

QByteArray encodeEditedFile(QStringView text, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Stored:
        return encodeStored(text);
    case FileEncoding::Utf8:
        return text.toUtf8();
    case FileEncoding::Utf8WithBom:
        return "\xEF\xBB\xBF" + text.toUtf8();
    }
    return encodeStored(text);
}

} // namespace quorlin
