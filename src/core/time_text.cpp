/*
 * Converts typed times to the "HH:MM:SS" form and calculates with them. NormaliseTimeText is the
 * centre: it unifies the characters and separators, then checks and pads the parts. The default
 * and the increased time are built unpadded and passed through it to get their two-digit form.
 * isClockText instead tests a text as it stands and repairs nothing.
 */
#include "time_text.h"

#include "gbk_text.h"
#include "stored_number.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorlin {
namespace {

QString asciiForms(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        // These full-width forms lie exactly 0xfee0 above their ASCII characters, so U+FF1A
        // becomes ":" (U+003A).
        if (c.unicode() >= 0xff01 && c.unicode() <= 0xff5e) {
            c = QChar(c.unicode() - 0xfee0);
        } else if (c.unicode() == 0x3000) {
            c = u' ';
        }
    }
    return out;
}

bool allDigits(const QString& part)
{
    return std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString padded(const QString& part)
{
    return part.size() == 1 ? u'0' + part : part;
}

} // namespace

QString NormaliseTimeText(const QString& text)
{
    QString t = asciiForms(text);
    for (QChar separator : {u' ', u'.', u',', u'-', u'+', u'*', u'/', u'\\'}) {
        t.replace(separator, u':');
    }
    // "8:05:" becomes "8:05" and passes, but "8:" leaves a single part and is refused.
    if (t.endsWith(u':')) {
        t.chop(1);
    }
    QStringList parts = t.split(u':');
    if (parts.size() < 2) {
        return {};
    }
    if (parts.size() == 2) {
        parts.append(QStringLiteral("00"));
    }
    // Anything after the third part is ignored: "8:05:00:99" gives "08:05:00".
    parts = parts.mid(0, 3);
    for (QString& part : parts) {
        // Only digits make a time; letters, or nothing at all, would pass the checks as 0.
        if (part.isEmpty() || !allDigits(part)) {
            return {};
        }
        part = padded(part);
    }
    const QString result = parts.join(u':');
    // The length check refuses parts of three or more digits, such as "008", whose value alone
    // would pass.
    const bool valid = storedInt(parts[0]) <= 23 && storedInt(parts[1]) <= 59 &&
                       storedInt(parts[2]) <= 59 && gbkByteLength(result) == 8;
    return valid ? result : QString();
}

bool isClockText(const QString& text)
{
    static const QRegularExpression clock(QRegularExpression::anchoredPattern(
        QStringLiteral("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]")));
    return clock.match(text).hasMatch();
}

QString defaultTimeText(const QTime& now)
{
    return NormaliseTimeText(
        QStringLiteral("%1:%2:%3").arg((now.hour() + 1) % 24).arg(now.minute()).arg(now.second()));
}

QString increasedTimeText(const QString& time, int minutes)
{
    const QStringList parts = time.split(u':');
    const auto value = [&](int i) { return storedInt(parts.value(i)); };
    const long long seconds = value(0) * 3600LL + value(1) * 60LL + value(2) + minutes * 60LL;
    // The remainder of a negative number is negative in C++, hence the second step: 00:10:00 moved
    // by -30 minutes is -1200, which becomes 85200, or 23:40:00.
    const int of = int(((seconds % 86400) + 86400) % 86400);
    return NormaliseTimeText(
        QStringLiteral("%1:%2:%3").arg(of / 3600).arg(of % 3600 / 60).arg(of % 60));
}

} // namespace quorlin
