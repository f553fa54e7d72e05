// Stored bytes of any file or page read as GBK text.
#include "core/gbk_text.h"
#include "fuzz_support.h"

using namespace quorlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const DecodedText decoded = decodeStored(bytes);

    // Damage stays where it is: after a first half that reads cleanly, the second half reads as
    // it does alone, and neither takes the other's text along.
    const QByteArray first = bytes.first(bytes.size() / 2);
    const DecodedText firstText = decodeStored(first);
    if (!firstText.hadInvalidBytes) {
        const DecodedText rest = decodeStored(bytes.sliced(first.size()));
        QUORLIN_REQUIRE(decoded.text == firstText.text + rest.text);
        QUORLIN_REQUIRE(decoded.hadInvalidBytes == rest.hadInvalidBytes);
    }

    const QByteArray stored = encodeStored(decoded.text);
    QUORLIN_REQUIRE(decodeStored(stored).text == decoded.text);
    QUORLIN_REQUIRE(gbkByteLength(decoded.text) == stored.size());
    if (decoded.hadInvalidBytes) {
        return 0;
    }
    // Text read without complaint is all there: no replacement that the bytes did not spell,
    // and, but for the Windows euro byte, it is stored again as it was.
    static const QByteArray storedReplacement = encodeStored(QString(QChar::ReplacementCharacter));
    QUORLIN_REQUIRE(!decoded.text.contains(QChar::ReplacementCharacter) ||
                    bytes.contains(storedReplacement));
    QUORLIN_REQUIRE(bytes.contains('\x80') || stored == bytes);
    return 0;
}
