// Typed text cut to the byte limit of a stored field.
#include "core/gbk_text.h"
#include "fuzz_support.h"

using namespace quorlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    // The first two bytes give the limit, low byte first, from 0 to 65535: 5 and 1 make 261.
    const qsizetype maxBytes = data[0] | data[1] << 8;
    const QString text = fuzz::typedText(data + 2, size - 2);
    const QString cut = cutToGbkBytes(text, maxBytes);
    QUORLIN_REQUIRE(gbkByteLength(cut) <= maxBytes);
    QUORLIN_REQUIRE(text.startsWith(cut));
    const qsizetype end = cut.size();
    // The first two tests also keep both indexes inside the text. A lone surrogate may end the
    // cut, but a pair may not be split.
    QUORLIN_REQUIRE(end == 0 || end == text.size() ||
                    !(text[end - 1].isHighSurrogate() && text[end].isLowSurrogate()));
    return 0;
}
