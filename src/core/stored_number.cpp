/*
 * Reads stored numbers and switches without ever failing, so callers need no error path.
 */
#include "stored_number.h"

#include <limits>

namespace quorlin {

int storedInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    constexpr long long limit = std::numeric_limits<int>::max();
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Stopping at 2147483648 keeps long digit runs from overflowing and still lets a minus
        // sign reach the lowest int; the positive result is cut to 2147483647 below.
        value = std::min(value * 10 + (text[i].unicode() - u'0'), limit + 1);
    }
    if (negative) {
        return static_cast<int>(-value);
    }
    return static_cast<int>(std::min(value, limit));
}

bool isOn(QStringView text)
{
    return text == u"1";
}

} // namespace quorlin
